/*
 * Drives one window with two modes: reconnecting this computer under its own ID, or taking over a
 * practice by its ID and restoring one of its cloud backups. Reconnecting is a single exchange
 * that closes the window on success. Recovery is a chain in which one reply starts the next step:
 * token and version list after the first click, then data key, download, restore and restart after
 * the second. The token and the list wait in members between the two clicks, while the password or
 * key is read again from its field. Replies may come after the window is gone, so the callbacks
 * test a QPointer first.
 */
#include "backup/RecuperacaoDialog.h"

#include "app/Segredos.h"
#include "backup/ChavesBackup.h"
#include "backup/EstadoBackup.h"
#include "backup/LinhaVersao.h"
#include "backup/RecuperacaoBackup.h"
#include "backup/RestauracaoBackup.h"
#include "backup/ServidorBackup.h"
#include "db/DbLocal.h"
#include "shell/DialogoNaTela.h"
#include "ui/Caixa.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

// The widgets for choosing a version are built in both modes but stay hidden until a list arrives,
// which happens only in recovery. The network manager is a child of the dialog and is destroyed
// with it.
RecuperacaoDialog::RecuperacaoDialog(bool reconectar, QWidget* parent)
    : QDialog(parent)
    , m_reconectar(reconectar)
    , m_rede(new QNetworkAccessManager(this))
{
    setWindowTitle(reconectar ? QStringLiteral("Reconectar este computador") : QStringLiteral("Já possuo um ID"));
    setMinimumSize(580, 600);
    DialogoNaTela::dimensionar(this, QSize(620, 660));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(20, 20, 20, 20);
    v->setSpacing(10);

    auto* intro = new QLabel(reconectar
            ? QStringLiteral("Este ID foi recuperado em outro computador, e este perdeu o acesso ao servidor. Para usar "
                             "este computador de novo, informe a <b>senha de backup</b> ou a <b>chave de "
                             "recuperação</b>.<br><br>Os dados deste computador <b>não</b> são alterados. O outro "
                             "computador é que perde o acesso.")
            : QStringLiteral("Recupere um consultório que já tinha o <b>backup na nuvem</b> ativado. Informe o <b>ID "
                             "Sistema</b> (está na folha de recuperação) e a <b>senha de backup</b> ou a <b>chave de "
                             "recuperação</b>.<br><br>O backup escolhido será restaurado neste computador, e o "
                             "computador antigo perde o acesso a este consultório."),
        this);
    intro->setTextFormat(Qt::RichText);
    intro->setWordWrap(true);
    intro->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    v->addWidget(intro);

    auto* form = new QFormLayout;
    m_id = new QLineEdit(this);
    m_id->setObjectName(QStringLiteral("idSistema"));
    m_id->setMaxLength(12);
    // Accepts from 0 to 12 characters, so the full length is checked only in recuperar(). Lower
    // case passes as well and is upper-cased there.
    m_id->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[A-Za-z0-9]{0,12}")), m_id));
    QFont fonte = m_id->font();
    fonte.setFamily(QStringLiteral("monospace"));
    m_id->setFont(fonte);
    // The ID is shown for information only: BackupNuvem::reconectar reads the stored one itself
    // and not this field, so an edit here would have no effect.
    if (reconectar) {
        m_id->setText(BackupNuvem::lerCampoCadastro("id_sistema").trimmed());
        m_id->setReadOnly(true);
    }
    form->addRow(QStringLiteral("ID Sistema:"), m_id);
    auto* escolhas = new QVBoxLayout;
    escolhas->setSpacing(6);
    m_porSenha = new QRadioButton(QStringLiteral("Senha de backup"), this);
    m_porChave = new QRadioButton(QStringLiteral("Chave de recuperação (da folha impressa)"), this);
    m_porSenha->setChecked(true);
    escolhas->addWidget(m_porSenha);
    escolhas->addWidget(m_porChave);
    form->addRow(QStringLiteral("Usar:"), escolhas);
    m_segredo = new QLineEdit(this);
    m_segredo->setObjectName(QStringLiteral("segredo"));
    m_segredo->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("Senha / chave:"), m_segredo);
    // One connection covers both directions: the two radio buttons share a parent and exclude each
    // other, so choosing the password also toggles m_porChave, to false. The key is shown as
    // typed, the password is masked.
    connect(m_porChave, &QRadioButton::toggled, this, [this](bool chave) {
        m_segredo->setEchoMode(chave ? QLineEdit::Normal : QLineEdit::Password);
        m_segredo->setPlaceholderText(chave ? QStringLiteral("XXXX-XXXX-XXXX-... (com ou sem traços)") : QString());
    });
    v->addLayout(form);

    m_acao = new QPushButton(reconectar ? QStringLiteral("Reconectar") : QStringLiteral("Recuperar"), this);
    m_acao->setDefault(true);
    connect(m_acao, &QPushButton::clicked, this, &RecuperacaoDialog::recuperar);
    v->addWidget(m_acao);

    m_caixaVersoes = new QWidget(this);
    auto* vv = new QVBoxLayout(m_caixaVersoes);
    vv->setContentsMargins(0, 0, 0, 0);
    vv->addWidget(new QLabel(QStringLiteral("Backup a restaurar:"), m_caixaVersoes));
    m_escolha = new QComboBox(m_caixaVersoes);
    vv->addWidget(m_escolha);
    m_restaurar = new QPushButton(QStringLiteral("Restaurar o backup escolhido"), m_caixaVersoes);
    connect(m_restaurar, &QPushButton::clicked, this, &RecuperacaoDialog::restaurarEscolhida);
    vv->addWidget(m_restaurar);
    m_caixaVersoes->hide();
    v->addWidget(m_caixaVersoes);

    m_progresso = new QProgressBar(this);
    m_progresso->hide();
    v->addWidget(m_progresso);
    m_situacao = new QLabel(this);
    m_situacao->setObjectName(QStringLiteral("situacao"));
    m_situacao->setTextFormat(Qt::PlainText);
    m_situacao->setWordWrap(true);
    v->addWidget(m_situacao);
    v->addStretch();
    auto* rodape = new QHBoxLayout;
    rodape->addStretch();
    auto* fechar = new QPushButton(QStringLiteral("Fechar"), this);
    // Keeps this button from taking over as the dialog's default when it gets the focus.
    fechar->setAutoDefault(false);
    connect(fechar, &QPushButton::clicked, this, &QDialog::reject);
    rodape->addWidget(fechar);
    v->addLayout(rodape);

    if (reconectar)
        m_segredo->setFocus();
    else
        m_id->setFocus();
}

bool RecuperacaoDialog::porSenha() const
{
    return m_porSenha->isChecked();
}

// Once a token is held, m_acao stays disabled even when idle, so the exchange is not repeated from
// this window; m_restaurar follows `ocupado` alone. The error colour and text are reset here too,
// which is why callers run mostrarErro after this and not before.
void RecuperacaoDialog::definirOcupado(bool ocupado, const QString& texto)
{
    m_acao->setEnabled(!ocupado && m_tokenNovo.isEmpty());
    m_restaurar->setEnabled(!ocupado);
    m_situacao->setStyleSheet(QString());
    m_situacao->setText(texto);
}

// Leaves the buttons alone, so a caller has to end the busy state itself.
void RecuperacaoDialog::mostrarErro(const QString& texto)
{
    m_situacao->setStyleSheet(QStringLiteral("color: #C0392B;"));
    m_situacao->setText(texto);
}

// Handles the main button in both modes. Input that is plainly incomplete is reported before the
// window goes busy, so there is no state to undo on those returns.
void RecuperacaoDialog::recuperar()
{
    const QString id = m_id->text().trimmed().toUpper();
    if (id.size() != 12) {
        Caixa::aviso(this, windowTitle(), QStringLiteral("O ID Sistema tem 12 letras ou números."));
        m_id->setFocus();
        return;
    }
    // Passed on untrimmed, so leading and trailing spaces count as part of a password.
    const QString segredo = m_segredo->text();
    if (segredo.isEmpty()) {
        Caixa::aviso(this, windowTitle(), QStringLiteral("Informe a senha de backup ou a chave de recuperação."));
        m_segredo->setFocus();
        return;
    }
    definirOcupado(true, QStringLiteral("Conferindo com o servidor..."));
    QPointer<RecuperacaoDialog> guarda(this);
    if (m_reconectar) {
        BackupNuvem::reconectar(m_rede, porSenha(), segredo, [guarda](bool ok, const QString& erro) {
            if (!guarda)
                return;
            guarda->definirOcupado(false, QString());
            if (!ok) {
                guarda->mostrarErro(erro);
                return;
            }
            Caixa::informacao(guarda, guarda->windowTitle(),
                QStringLiteral("Pronto! Este computador voltou a ter acesso ao consultório.\n\nO outro computador "
                               "perdeu o acesso."));
            // The dialog may have gone while the message was open, so the guard is tested a second
            // time.
            if (guarda)
                guarda->accept();
        });
        return;
    }
    BackupNuvem::recuperar(m_rede, id, porSenha(), segredo,
        [guarda](bool ok, const QString& erro, const QString& token, const QString& nome) {
            if (!guarda)
                return;
            if (!ok) {
                guarda->definirOcupado(false, QString());
                guarda->mostrarErro(erro);
                return;
            }
            // The token is kept in memory and not written to the database here; restaurarEscolhida
            // later hands it to the key lookup, the download and the restore. The ID field is
            // frozen along with it, because the key lookup reads the ID from there again and it
            // must be the one this token was issued for.
            guarda->m_tokenNovo = token;
            guarda->m_id->setReadOnly(true);
            guarda->definirOcupado(true, QStringLiteral("Acesso recuperado: %1. Buscando os backups...").arg(nome));
            BackupNuvem::listarVersoes(guarda->m_rede, token, [guarda](const QJsonArray& versoes, const QString& erro) {
                if (!guarda)
                    return;
                guarda->definirOcupado(false, QString());
                if (!erro.isEmpty()) {
                    guarda->mostrarErro(erro);
                    return;
                }
                // An empty list without an error is a valid answer, so it is shown in the normal
                // colour and the chooser stays hidden.
                if (versoes.isEmpty()) {
                    guarda->m_situacao->setText(QStringLiteral("Este consultório ainda não tem nenhum backup na nuvem."));
                    return;
                }
                guarda->m_versoes = versoes;
                guarda->m_escolha->clear();
                // Each item carries its index in m_versoes, so the choice leads back to the JSON
                // entry without reading the label.
                for (int i = 0; i < versoes.size(); ++i)
                    guarda->m_escolha->addItem(BackupNuvem::linhaDaVersao(versoes.at(i).toObject()), i);
                guarda->m_caixaVersoes->show();
                guarda->m_escolha->setFocus();
                guarda->m_situacao->setText(
                    QStringLiteral("Escolha o backup (o primeiro da lista é o mais recente) e clique em Restaurar."));
            });
        });
}

// Obtains the data key before the download, so a password or key that does not open it ends the
// attempt before the backup is transferred. After a failure the list stays on screen and another
// version can be tried.
void RecuperacaoDialog::restaurarEscolhida()
{
    // With nothing selected, currentData() is an invalid variant and toInt gives 0, which would
    // pass for the first version; `numero` tells the two apart.
    bool numero = false;
    const int indice = m_escolha->currentData().toInt(&numero);
    if (!numero || indice < 0 || indice >= m_versoes.size())
        return;
    if (!Caixa::perguntar(this, windowTitle(),
            QStringLiteral("Restaurar este backup neste computador?\n\n") + m_escolha->currentText()
                + QStringLiteral("\n\nO sistema será reiniciado. Se houver dados neste computador, eles ficam guardados "
                                 "na pasta db-backup antes da troca."),
            true))
        return;
    const QJsonObject versao = m_versoes.at(indice).toObject();
    // A missing or non-integer value counts as version 0 and is passed on as such.
    const int chaveiro = versao.value(QLatin1String("chaveiro_versao")).toInt(0);
    const QString idVersao = versao.value(QLatin1String("id")).toString();
    const QString id = m_id->text().trimmed().toUpper();
    definirOcupado(true, QStringLiteral("Abrindo o chaveiro..."));
    QPointer<RecuperacaoDialog> guarda(this);
    // The mode and the secret are read from the widgets at this moment, not remembered from
    // recuperar(), so what the fields hold now is what opens the key.
    BackupNuvem::chaveDaVersao(m_rede, m_tokenNovo, id, chaveiro, porSenha(), m_segredo->text(),
        [guarda, idVersao, chaveiro](const QByteArray& chaveDados, const QString& erro) {
            if (!guarda)
                return;
            if (chaveDados.isEmpty()) {
                guarda->definirOcupado(false, QString());
                guarda->mostrarErro(erro);
                return;
            }
            // A fixed name in the folder of the database itself. The file is removed after a
            // failed download and also once restaurar has returned.
            const QString baixado
                = QFileInfo(DbLocal::caminhoBanco()).absolutePath() + QStringLiteral("/.backup-baixado.bin");
            guarda->definirOcupado(true, QStringLiteral("Baixando o backup..."));
            guarda->m_progresso->setValue(0);
            guarda->m_progresso->show();
            // The completion callback captures the key through an initializer because `chaveDados`
            // is a const parameter: captured by name it would be a const member, which even a
            // mutable lambda could not change when releasing it.
            BackupNuvem::baixarVersao(guarda->m_rede, guarda->m_tokenNovo, idVersao, baixado,
                [guarda](qint64 recebidos, qint64 total) {
                    // Without a known total there is no percentage, and zero would be a division
                    // by zero; the bar then stays where it is.
                    if (!guarda || total <= 0)
                        return;
                    guarda->m_progresso->setMaximum(100);
                    // Multiplied before dividing, in 64 bits: 3000 of 12000 bytes give 300000 /
                    // 12000 = 25, while dividing first would give 0 until the very end.
                    guarda->m_progresso->setValue(int(recebidos * 100 / total));
                },
                [guarda, chaveDados = QByteArray(chaveDados), chaveiro, baixado](bool ok, const QString& erro) mutable {
                    if (!guarda)
                        return;
                    guarda->m_progresso->hide();
                    if (!ok) {
                        guarda->definirOcupado(false, QString());
                        QFile::remove(baixado);
                        guarda->mostrarErro(erro);
                        return;
                    }
                    QString motivo;
                    const bool pronto
                        = BackupNuvem::restaurar(baixado, chaveDados, guarda->m_tokenNovo, chaveiro, &motivo);
                    // The key and the downloaded file are disposed of before the result is looked
                    // at, so both outcomes are covered.
                    Segredos::soltar(chaveDados);
                    QFile::remove(baixado);
                    guarda->definirOcupado(false, QString());
                    if (!pronto) {
                        guarda->mostrarErro(motivo);
                        return;
                    }
                    Caixa::informacao(guarda, guarda->windowTitle(),
                        QStringLiteral("Backup pronto para restaurar. O sistema vai reiniciar agora.\n\nPara entrar "
                                       "depois, use o login e a senha do sistema do consultório (os mesmos que eram "
                                       "usados no computador antigo)."));
                    // Runs once the message returns, without testing the guard again, as nothing
                    // of the dialog is used here.
                    BackupNuvem::reiniciar();
                });
        },
        false);
}
