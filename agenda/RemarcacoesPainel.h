#pragma once

#include <QFrame>

class QVBoxLayout;

// The notice of the appointments waiting to be rescheduled, each with the
// actions of rebooking it at another date and time or taking it off the
// list. Shown only while the list is not empty.
class RemarcacoesPainel : public QFrame {
    Q_OBJECT
public:
    explicit RemarcacoesPainel(QWidget* parent = nullptr);

public slots:
    void atualizar();

signals:
    // An appointment was rebooked or taken off the list.
    void mudou();

private:
    // The appointment is named as its row shows it: when, who, which service.
    void remarcar(int idExcecao, const QString& quando, const QString& nome, const QString& servico);
    void dispensar(int idExcecao, const QString& descricao);

    QVBoxLayout* m_linhas = nullptr;
};
