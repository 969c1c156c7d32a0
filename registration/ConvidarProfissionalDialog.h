#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;

// "Convidar profissional": the ID Sistema of the professional to invite and
// the two permissions offered. It closes with OK only for an ID of exactly 12
// characters; it sends nothing itself.
class ConvidarProfissionalDialog : public QDialog {
    Q_OBJECT
public:
    explicit ConvidarProfissionalDialog(QWidget* parent = nullptr);

    // The typed ID, trimmed and upper-cased.
    QString idSistema() const;
    bool podeEmitirNf() const;
    bool podeReceberPix() const;

    void accept() override;

private:
    QLineEdit* m_id = nullptr;
    QCheckBox* m_emitirNf = nullptr;
    QCheckBox* m_receberPix = nullptr;
};
