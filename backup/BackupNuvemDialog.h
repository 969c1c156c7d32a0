#pragma once

#include <QDialog>
#include <QString>

class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QNetworkAccessManager;
class QPushButton;

// The window of the cloud backup: its state (no server account, off, on),
// the activation with the backup password and the recovery sheet, the send on
// demand, the stored versions with their restore and the storage plan. It
// holds no backup logic; every answer that arrives after it is gone is
// dropped, and closing it mid-call gives the cursor back at once.
class BackupNuvemDialog : public QDialog {
    Q_OBJECT
public:
    explicit BackupNuvemDialog(QWidget* parent = nullptr);
    ~BackupNuvemDialog() override;

    void atualizarSituacao();

private Q_SLOTS:
    void ativar();
    void ajustarTamanho(bool grande);
    void fazerBackupAgora();
    void carregarVersoes();
    void restaurarSelecionada();
    void carregarPlano();
    void trocarPlanoSelecionado();

private:
    void executarTroca(const QString& codigo, const QString& nome, int confirmarApagar);
    // The application-wide wait cursor, counted so that the window can give
    // back what it still holds when it closes.
    void esperar();
    void pararDeEsperar();

    QNetworkAccessManager* m_rede = nullptr;
    QLabel* m_situacao = nullptr;
    QPushButton* m_ativar = nullptr;
    QPushButton* m_agora = nullptr;
    QListWidget* m_versoes = nullptr;
    QPushButton* m_restaurar = nullptr;
    QGroupBox* m_caixaPlano = nullptr;
    QLabel* m_textoPlano = nullptr;
    QComboBox* m_planos = nullptr;
    QPushButton* m_trocar = nullptr;
    QString m_planoAtual;
    int m_cursores = 0;
};
