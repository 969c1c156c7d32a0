// The version list with its restore and the storage plan of the backup window.
#include "backup/BackupNuvemDialog.h"

#include "app/Segredos.h"
#include "backup/ChavesBackup.h"
#include "backup/LinhaVersao.h"
#include "backup/RestauracaoBackup.h"
#include "backup/ServidorBackup.h"
#include "db/DbLocal.h"
#include "ui/Caixa.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QInputDialog>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>

namespace {

const QString kRestaurar = QStringLiteral("Restaurar backup");
const QString kTrocar = QStringLiteral("Trocar plano");
// The item's second data slot: Qt::UserRole holds the version's id, and this one the number from
// "chaveiro_versao" that the restore needs to get the key.
constexpr int kPapelChaveiro = Qt::UserRole + 1;

} // namespace

// The "Carregando...", error and "Nenhuma versão" rows are plain text without an id, which is how
// restaurarSelecionada tells them from real versions.
void BackupNuvemDialog::carregarVersoes()
{
    m_versoes->clear();
    m_versoes->addItem(QStringLiteral("Carregando..."));
    QPointer<BackupNuvemDialog> guarda(this);
    BackupNuvem::listarVersoes(m_rede, QString(), [guarda](const QJsonArray& versoes, const QString& erro) {
        if (!guarda)
            return;
        QListWidget* lista = guarda->m_versoes;
        // Removes the "Carregando..." row, and also anything an overlapping load has already put
        // there, so rows are not doubled.
        lista->clear();
        if (!erro.isEmpty()) {
            lista->addItem(QStringLiteral("Não foi possível carregar as versões: ") + erro);
            return;
        }
        if (versoes.isEmpty()) {
            lista->addItem(QStringLiteral("Nenhuma versão guardada ainda."));
            return;
        }
        for (const QJsonValue& valor : versoes) {
            const QJsonObject versao = valor.toObject();
            auto* item = new QListWidgetItem(BackupNuvem::linhaDaVersao(versao), lista);
            item->setData(Qt::UserRole, versao.value(QLatin1String("id")).toString());
            // A version without this field, or with one that is not a number, gets 0.
            item->setData(kPapelChaveiro, versao.value(QLatin1String("chaveiro_versao")).toInt(0));
        }
        // The first version is selected at once, so the restore button has a target without a
        // click in the list.
        lista->setCurrentRow(0);
    });
}

// Runs in steps, each stopping the rest when it fails: confirmation, password, data key, download,
// preparing the restore, restart. The key comes before the download, so failing to get it costs no
// transfer.
void BackupNuvemDialog::restaurarSelecionada()
{
    const QListWidgetItem* item = m_versoes->currentItem();
    // No selection and a row that is only a message both end here with an empty id.
    const QString idVersao = item ? item->data(Qt::UserRole).toString() : QString();
    if (idVersao.isEmpty())
        return;
    const int chaveiro = item->data(kPapelChaveiro).toInt();
    // The id, key number and text are copied before the dialogs open: a list reload handled while
    // one is up deletes the items, and `item` would then point to nothing.
    const QString linha = item->text();
    if (!Caixa::perguntar(this, kRestaurar,
            QStringLiteral("Restaurar esta versão?\n\n") + linha
                + QStringLiteral("\n\nTudo o que foi feito depois dela será substituído por ela. O banco atual fica "
                                 "guardado na pasta db-backup, e o sistema será reiniciado.")))
        return;
    bool ok = false;
    const QString senha = QInputDialog::getText(
        this, kRestaurar, QStringLiteral("Senha de backup:"), QLineEdit::Password, QString(), &ok);
    // Cancelling and confirming an empty password are treated alike: nothing starts.
    if (!ok || senha.isEmpty())
        return;

    esperar();
    m_restaurar->setEnabled(false);
    m_restaurar->setText(QStringLiteral("Restaurando..."));
    QPointer<BackupNuvemDialog> guarda(this);
    // Undoes the three waiting steps above. It uses `guarda` without testing it, so callers must
    // check that the window still exists first.
    const auto devolver = [guarda] {
        guarda->pararDeEsperar();
        guarda->m_restaurar->setEnabled(true);
        guarda->m_restaurar->setText(QStringLiteral("Restaurar a versão selecionada"));
    };
    BackupNuvem::chaveDaVersao(m_rede, QString(), QString(), chaveiro, true, senha,
        [guarda, devolver, idVersao, chaveiro](const QByteArray& chaveDados, const QString& erro) {
            if (!guarda)
                return;
            // An empty key means there is nothing to open the backup with. When no error text
            // comes with it, the restore ends without a message.
            if (chaveDados.isEmpty()) {
                devolver();
                if (!erro.isEmpty())
                    Caixa::aviso(guarda, kRestaurar, erro);
                return;
            }
            // The download lies under a fixed name in the database's folder and is removed once
            // the restore has been tried, whether it worked or not.
            const QString baixado
                = QFileInfo(DbLocal::caminhoBanco()).absolutePath() + QStringLiteral("/.backup-baixado.bin");
            // The key reaches this callback as a const reference. The init-capture gives the inner
            // lambda its own non-const copy, which outlives the outer call and which `mutable`
            // allows to be passed on for modification.
            BackupNuvem::baixarVersao(guarda->m_rede, QString(), idVersao, baixado, {},
                [guarda, devolver, chaveDados = QByteArray(chaveDados), chaveiro, baixado](bool ok, const QString& erro) mutable {
                    if (!guarda)
                        return;
                    QString motivo = erro;
                    // A failed download skips restaurar and keeps its own error in `motivo`;
                    // otherwise restaurar can put its reason there.
                    const bool pronto
                        = ok && BackupNuvem::restaurar(baixado, chaveDados, QString(), chaveiro, &motivo);
                    // The key and the downloaded file are let go only after restaurar returns,
                    // since it needs both.
                    Segredos::soltar(chaveDados);
                    QFile::remove(baixado);
                    devolver();
                    if (!pronto) {
                        if (!motivo.isEmpty())
                            Caixa::aviso(guarda, kRestaurar, motivo);
                        return;
                    }
                    // Shown before the restart, so the user knows why the program closes.
                    Caixa::informacao(
                        guarda, kRestaurar, QStringLiteral("Backup pronto para restaurar. O sistema vai reiniciar agora."));
                    BackupNuvem::reiniciar();
                });
        },
        true);
}

// Refills the plan text and list from the server. It also serves as the reset after a plan change
// was refused or failed, since it selects the current plan again.
void BackupNuvemDialog::carregarPlano()
{
    m_trocar->setEnabled(false);
    QPointer<BackupNuvemDialog> guarda(this);
    BackupNuvem::obterPlano(m_rede, [guarda](const QJsonObject& plano, const QString& erro) {
        if (!guarda)
            return;
        if (!erro.isEmpty()) {
            // The label shows rich text, so the error is escaped; a "<" in it would otherwise be
            // read as markup.
            guarda->m_textoPlano->setText(QStringLiteral("Não foi possível carregar o plano: ") + erro.toHtmlEscaped());
            return;
        }
        const QJsonObject atual = plano.value(QLatin1String("plano_atual")).toObject();
        // Set before the list is filled, because the "(atual)" mark, the selection and later the
        // change button are all decided by comparing with it.
        guarda->m_planoAtual = atual.value(QLatin1String("codigo")).toString();
        // One pass each: a plan named "%2" by the server stays as named.
        guarda->m_textoPlano->setText(
            QStringLiteral("Plano atual: <b>%1</b> — dá para voltar até <b>%2 dias</b>.")
                .arg(atual.value(QLatin1String("nome")).toString().toHtmlEscaped(),
                    QString::number(atual.value(QLatin1String("dias_retencao")).toInt())));
        QComboBox* escolha = guarda->m_planos;
        // Clearing and filling the list would emit currentIndexChanged and switch the button on
        // and off along the way. With signals blocked the button's state has to be set by hand
        // before they are let through again.
        escolha->blockSignals(true);
        escolha->clear();
        for (const QJsonValue& valor : plano.value(QLatin1String("opcoes")).toArray()) {
            const QJsonObject opcao = valor.toObject();
            const QString codigo = opcao.value(QLatin1String("codigo")).toString();
            QString texto = QStringLiteral("%1 — volta até %2 dias")
                                .arg(opcao.value(QLatin1String("nome")).toString(),
                                    QString::number(opcao.value(QLatin1String("dias_retencao")).toInt()));
            if (codigo == guarda->m_planoAtual)
                texto += QStringLiteral("  (atual)");
            // The code travels as the item's data; trocarPlanoSelecionado reads it from there and
            // sends it to the server.
            escolha->addItem(texto, codigo);
        }
        const int atualNaLista = escolha->findData(guarda->m_planoAtual, Qt::UserRole, Qt::MatchCaseSensitive);
        escolha->setCurrentIndex(atualNaLista >= 0 ? atualNaLista : 0);
        guarda->m_trocar->setEnabled(false);
        escolha->blockSignals(false);
    });
}

void BackupNuvemDialog::trocarPlanoSelecionado()
{
    const QString codigo = m_planos->currentData().toString();
    // Nothing is sent for an empty list, whose current data is empty, or for the plan already in
    // use.
    if (codigo.isEmpty() || codigo == m_planoAtual)
        return;
    const QString texto = m_planos->currentText();
    // The plan's name is taken back from the display text: in "Mensal — volta até 30 dias" the
    // separator is at 6, so left(6) gives "Mensal". Its form must match the text built in
    // carregarPlano; without a separator the whole text is used.
    const int corte = texto.indexOf(QStringLiteral(" — "));
    // Starts with -1, a count no user can have agreed to; a real count is passed only after the
    // question in executarTroca.
    executarTroca(codigo, corte < 0 ? texto : texto.left(corte), -1);
}

// May take two rounds. If the answer to -1 says that 3 versions would be deleted, the user is
// asked about 3, and a yes calls this method again with 3. An answer that needs confirming again
// asks again with its own count.
void BackupNuvemDialog::executarTroca(const QString& codigo, const QString& nome, int confirmarApagar)
{
    m_trocar->setEnabled(false);
    QPointer<BackupNuvemDialog> guarda(this);
    BackupNuvem::trocarPlano(m_rede, codigo, confirmarApagar, [guarda, codigo, nome](const BackupNuvem::ResultadoTroca& r) {
        if (!guarda)
            return;
        if (r.precisaConfirmar) {
            const bool sim = Caixa::perguntar(guarda, kTrocar,
                QStringLiteral("Isto vai apagar %1 %2 de backup. Continuar?")
                    .arg(r.versoesAApagar)
                    .arg(r.versoesAApagar == 1 ? QStringLiteral("versão") : QStringLiteral("versões")));
            // The window may have closed while the question was open, and both branches below call
            // its methods.
            if (!guarda)
                return;
            if (sim)
                guarda->executarTroca(codigo, nome, r.versoesAApagar);
            else
                guarda->carregarPlano();
            return;
        }
        if (r.ok) {
            QString texto = QStringLiteral("Plano trocado para %1.").arg(nome);
            // With no version deleted the message stays at the plan's name; one and several differ
            // only in Portuguese number.
            if (r.versoesApagadas == 1)
                texto += QStringLiteral("\n1 versão antiga foi apagada.");
            else if (r.versoesApagadas > 1)
                texto += QStringLiteral("\n%1 versões antigas foram apagadas.").arg(r.versoesApagadas);
            Caixa::informacao(guarda, kTrocar, texto);
            if (!guarda)
                return;
            guarda->carregarPlano();
            // The versions are reloaded as well, since the change may have deleted some that are
            // still listed.
            guarda->carregarVersoes();
            return;
        }
        Caixa::aviso(guarda, kTrocar, r.mensagem);
        if (guarda)
            guarda->carregarPlano();
    });
}
