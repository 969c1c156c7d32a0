// Issuing from the month list: the checks in the order a professional meets
// them, the question and options, the certificate, then the queue.
#include "nfse_ui/NotasFiscaisDialog.h"

#include "app/Relogio.h"
#include "nfse/NfseConfig.h"
#include "nfse/NfseFila.h"
#include "nfse_ui/CertificadoSenha.h"
#include "nfse_ui/Competencia.h"
#include "nfse_ui/ConfirmarEmissao.h"
#include "ui/Caixa.h"

#include <QComboBox>
#include <QLabel>
#include <QLocale>
#include <QTableWidget>

namespace {

const QString kTitulo = QStringLiteral("Notas fiscais");

} // namespace

void NotasFiscaisDialog::emitirSelecionadas()
{
    const int a = anoMostrado();
    const int m = mesMostrado();
    const QDate mesSessoes(a, m, 1);
    // Compares the month's first day with today, so the current month passes from day 1 and a
    // later one is refused.
    if (mesSessoes > Relogio::hoje()) {
        Caixa::informacao(this, kTitulo,
            QStringLiteral("Este mês ainda não começou: a nota só pode ser emitida no próprio mês ou depois."));
        return;
    }
    QList<int> ids;
    double total = 0;
    // Goes by table row, so `ids` follows the order on screen. The amount is the month's session
    // total.
    for (int l = 0; l < tabela->rowCount(); ++l) {
        const Nfse::ResumoMes* r = elemento(l);
        if (!r || !escolhida(l))
            continue;
        ids << r->idPaciente;
        total += r->valor;
    }
    if (ids.isEmpty()) {
        Caixa::informacao(this, kTitulo, QStringLiteral("Marque os pacientes (a caixinha ao lado do nome)."));
        return;
    }
    const Nfse::Config config = Nfse::carregarConfig();
    if (config.cod_municipio.size() != 7) {
        Caixa::informacao(this, kTitulo, QStringLiteral("Antes, informe o código IBGE do município na configuração."));
        // After the configuration closes, the method ends either way; the user presses the button
        // again, and every check runs on the new values.
        configurar();
        return;
    }
    if (!exigirRegraCompetencia(this, QStringLiteral("na configuração (abre a seguir)"))) {
        configurar();
        return;
    }
    const QDate escolhidaCompetencia = competencia->currentData().toDate();
    if (!escolhidaCompetencia.isValid())
        return;

    static const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    QString pergunta = QStringLiteral("Emitir %1 nota(s) das sessões de %2/%3, total R$ %4?\n\nAmbiente: %5")
                           .arg(ids.size())
                           .arg(mes->currentText())
                           .arg(a)
                           .arg(br.toString(total, 'f', 2), Nfse::nomeAmbiente(config.ambiente));
    if (config.ambiente == QLatin1String("1"))
        pergunta += QStringLiteral("\n\nAtenção: são notas fiscais DE VERDADE.");
    // Carries values both ways: month, competence and quantity go in, and soUmaParaConferir is
    // read after the question is accepted.
    OpcoesEmissao opcoes;
    opcoes.mesSessoes = mesSessoes;
    opcoes.competencia = escolhidaCompetencia;
    opcoes.quantidade = ids.size();
    int prazo = 0;
    if (!confirmarEmissao(this, QStringLiteral("Emitir notas fiscais"), pergunta, &prazo, &opcoes))
        return;
    // Keeps the first chosen row as sorted on screen: patients 7, 3, 9 become just 7. The others
    // are not queued, and the reload below unticks them.
    if (opcoes.soUmaParaConferir)
        ids = ids.mid(0, 1);

    // Comes after the question, so that declining it never leads to the certificate step. Null
    // ends here with nothing queued.
    const std::shared_ptr<NfseCore::Certificado> certificado = certificadoParaEmitir();
    if (!certificado)
        return;
    // The month of the sessions and the competence are passed separately, because they can differ.
    Nfse::Fila::instancia()->enfileirar(certificado, a, m, escolhidaCompetencia.year(),
        escolhidaCompetencia.month(), ids, {}, prazo);
    // Shows the queued rows as locked. It also rewrites the footer, so the message has to follow
    // it.
    carregar();
    rodape->setText(opcoes.soUmaParaConferir
            ? QStringLiteral("1 nota na fila, para conferir. Quando ela sair, mostre ao seu contador; depois "
                             "emita as outras.")
            : QStringLiteral("%1 nota(s) na fila. Pode fechar esta janela e continuar usando o sistema: o "
                             "andamento aparece na barra de baixo.")
                  .arg(ids.size()));
}

std::shared_ptr<NfseCore::Certificado> NotasFiscaisDialog::certificadoParaEmitir()
{
    // Returns null even if the user has just completed the configuration, so issuing starts over
    // with a new click.
    if (Nfse::carregarConfig().certificado_arquivo.isEmpty()) {
        Caixa::informacao(this, kTitulo, QStringLiteral("Antes, configure a nota fiscal (o certificado digital A1)."));
        configurar();
        return nullptr;
    }
    return certificadoParaEmissao(this);
}
