#pragma once

#include <QByteArray>
#include <QDialog>
#include <QJsonArray>
#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QNetworkAccessManager;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QWidget;

// Getting a practice back on this computer with its ID Sistema and the backup
// password or the recovery key: a new server token, the stored versions, and
// the restore of one of them followed by the restart. In reconnect mode it
// only gives this computer back its access, for its own ID, without touching
// its data (accepted when that worked).
class RecuperacaoDialog : public QDialog {
    Q_OBJECT
public:
    RecuperacaoDialog(bool reconectar, QWidget* parent = nullptr);

private Q_SLOTS:
    void recuperar();
    void restaurarEscolhida();

private:
    void definirOcupado(bool ocupado, const QString& texto);
    void mostrarErro(const QString& texto);
    bool porSenha() const;

    const bool m_reconectar;
    QNetworkAccessManager* m_rede = nullptr;
    QString m_tokenNovo;
    QJsonArray m_versoes;
    QLabel* m_situacao = nullptr;
    QLineEdit* m_id = nullptr;
    QRadioButton* m_porSenha = nullptr;
    QRadioButton* m_porChave = nullptr;
    QLineEdit* m_segredo = nullptr;
    QPushButton* m_acao = nullptr;
    QWidget* m_caixaVersoes = nullptr;
    QComboBox* m_escolha = nullptr;
    QPushButton* m_restaurar = nullptr;
    QProgressBar* m_progresso = nullptr;
};
