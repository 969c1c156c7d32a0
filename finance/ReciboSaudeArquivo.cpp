// "Gerar o arquivo...": the checks before the file, the file itself and the
// record of what went into it.
#include "finance/ReciboSaudeDialog.h"

#include "app/Relogio.h"
#include "db/ArquivosPrivados.h"
#include "ui/Caixa.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QLineEdit>
#include <QSet>
#include <QStandardPaths>

namespace {

const QString kTitulo = QStringLiteral("Receita Saúde");
const QString kFormatoData = QStringLiteral("dd/MM/yyyy");
// Payments named in the text of the bookkeeping failure; the rest go to its
// details, so the box still fits the screen.
constexpr int kNomeadosNoTexto = 15;

// The box for a file on disk whose payments were not recorded as exported:
// re-exporting them would raise no warning, so the professional must know
// which ones they were.
void avisarNaoRegistrados(QWidget* pai, const QString& caminho,
    const QList<ReciboSaudeDados::PagamentoRecibo>& pagamentos, const QString& erro)
{
    // Every payment is named here once; the text then takes the first 15 and the details, when
    // needed, take them all. With 20 payments the text ends in "e mais 5".
    QStringList nomes;
    for (const ReciboSaudeDados::PagamentoRecibo& p : pagamentos)
        nomes << QStringLiteral("%1 — %2").arg(p.data.toString(kFormatoData), p.nome);
    QString lista = QStringList(nomes.mid(0, kNomeadosNoTexto)).join(QLatin1Char('\n'));
    if (nomes.size() > kNomeadosNoTexto)
        lista += QStringLiteral("\n… e mais %1 (veja os detalhes).").arg(nomes.size() - kNomeadosNoTexto);
    // The three strings go into one `arg` call, which replaces in a single pass, so a "%2" inside
    // a path or a patient's name stays as it is.
    QMessageBox caixa(QMessageBox::Critical, kTitulo,
        QStringLiteral(
            "O arquivo foi salvo em:\n%1\n\nmas não foi possível marcar os pagamentos como exportados "
            "(%2).\nSe gerar outro arquivo com eles, não haverá o aviso de que já foram exportados, "
            "e importar os dois no Carnê-Leão gera recibo EM DOBRO.\n\nPagamentos deste arquivo:\n%3")
            .arg(caminho, erro, lista),
        QMessageBox::Ok, pai);
    // Paths and names are data: with the default automatic format, text that looks like markup
    // would be rendered instead of shown.
    caixa.setTextFormat(Qt::PlainText);
    if (nomes.size() > kNomeadosNoTexto)
        caixa.setDetailedText(nomes.join(QLatin1Char('\n')));
    Caixa::executar(caixa);
}

QString textoDeSucesso(int quantidade, const QString& caminho)
{
    // The count goes in before the path, because chained `arg` calls scan the result again and a
    // path may itself hold a "%1".
    return QStringLiteral(
        "Arquivo salvo com %1 recibo(s):\n%2\n\nPara emitir os recibos:\n"
        "1. Entre no e-CAC (portal da Receita Federal) com a sua conta gov.br, nível prata ou "
        "ouro, e vá em Meu Imposto de Renda → Carnê-Leão.\n"
        "2. Menu Escrituração → Importar → escolha este arquivo.\n"
        "3. Confira os recibos na ficha Rendimentos."
        "\n\nSe algum sair errado, dá para cancelar em até 10 dias no próprio Carnê-Leão.")
        .arg(quantidade)
        .arg(caminho);
}

} // namespace

// Runs every check and builds every line before asking where to save, and stops at the first
// refusal. Only the occupation code may already be stored by then. The payments are recorded as
// exported after the file is on disk.
void ReciboSaudeDialog::gerarArquivo()
{
    QString cpfProfissional;
    QString registro;
    ReciboSaudeDados::dadosDoProfissional(&cpfProfissional, &registro);
    // Only digits count, so a CPF typed with dots and a dash passes.
    if (ReciboSaudeDados::soDigitos(cpfProfissional).size() != 11) {
        Caixa::aviso(this, kTitulo,
            QStringLiteral("Preencha o seu CPF no Meu Cadastro: ele vai em todos os recibos."));
        return;
    }

    const QString codigo = m_ocupacao->text().trimmed();
    // `ocupacao` falls back to the profession's own code, so a field still showing that default is
    // not stored as a choice.
    if (codigo != ReciboSaudeDados::ocupacao()) {
        QString erro;
        // The file must carry the code the field shows, never an older one.
        if (!ReciboSaudeDados::salvarOcupacao(codigo, &erro)) {
            Caixa::aviso(
                this, kTitulo, QStringLiteral("Não foi possível guardar o código da ocupação:\n") + erro);
            return;
        }
    }
    // Asked again after the save: an emptied field falls back to the profession's code, so this
    // stops only when there is neither.
    if (ReciboSaudeDados::ocupacao().isEmpty()) {
        Caixa::aviso(this, kTitulo,
            QStringLiteral("Preencha o código da sua ocupação no Carnê-Leão (no alto da janela). Na dúvida, "
                           "confirme com a sua contabilidade."));
        m_ocupacao->setFocus();
        return;
    }

    // Taken once, so the checks, the lines and the export record all work on the same list.
    const QList<ReciboSaudeDados::PagamentoRecibo> pagamentos = marcados();
    if (pagamentos.isEmpty())
        return;
    QSet<int> anos;
    int jaExportados = 0;
    for (const ReciboSaudeDados::PagamentoRecibo& p : pagamentos) {
        // A set keeps each year once: 30/12/2024 and 02/01/2025 leave two entries and are refused,
        // while any number of days in 2025 leaves one.
        anos.insert(p.data.year());
        if (!p.exportadoEm.isEmpty())
            ++jaExportados;
    }
    if (anos.size() > 1) {
        Caixa::aviso(this, kTitulo,
            QStringLiteral("A Receita só aceita pagamentos do MESMO ano em cada arquivo.\nGere um arquivo "
                           "para cada ano."));
        return;
    }
    if (pagamentos.size() > 1000) {
        Caixa::aviso(this, kTitulo,
            QStringLiteral(
                "A Receita aceita até 1.000 recibos por arquivo (marcados: %1). Escolha um período menor.")
                .arg(pagamentos.size()));
        return;
    }
    // A question and not a refusal, since the earlier file may never have been imported. It is
    // skipped when no marked payment has an export date.
    if (jaExportados > 0
        && !Caixa::perguntar(this, kTitulo,
            QStringLiteral(
                "%1 dos pagamentos marcados JÁ foram exportados antes.\n\nSe o arquivo anterior já foi "
                "importado no Carnê-Leão, importar de novo gera recibo EM DOBRO.\n\nIncluir mesmo assim?")
                .arg(jaExportados)))
        return;

    // One payment that cannot make a line stops the whole export, so the user never gets a file
    // that silently lacks a receipt.
    QStringList linhas;
    for (const ReciboSaudeDados::PagamentoRecibo& p : pagamentos) {
        QString motivo;
        const QString linha = ReciboSaudeDados::linhaDoRecibo(p, cpfProfissional, registro, &motivo);
        if (linha.isEmpty()) {
            Caixa::aviso(this, kTitulo,
                QStringLiteral("O pagamento de %1 (%2) não pode ir para o arquivo: %3.")
                    .arg(p.data.toString(kFormatoData), p.nome, motivo));
            return;
        }
        linhas << linha;
    }

    // Only shapes the proposed name: a value above 0 adds the patient's id to it.
    const int idPaciente = m_paciente->currentData().toInt();
    const QString caminho
        = Caixa::arquivoParaSalvar(this, QStringLiteral("Salvar o arquivo do Receita Saúde"),
            QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QLatin1Char('/')
                + ReciboSaudeDados::nomeDoArquivo(m_de->date(), m_ate->date(), idPaciente),
            QStringLiteral("CSV (*.csv)"));
    if (caminho.isEmpty())
        return;
    QString erro;
    // Written before anything is recorded. In the other order, a failed write would leave payments
    // marked as exported that no file holds.
    if (!ArquivosPrivados::gravar(caminho, ReciboSaudeDados::conteudoDoArquivo(linhas), &erro)) {
        Caixa::critico(this, kTitulo, QStringLiteral("Não foi possível salvar o arquivo:\n") + erro);
        return;
    }

    // The boxes show the full path, while the record below keeps only the file name.
    const QString completo = QFileInfo(caminho).absoluteFilePath();
    QList<int> ids;
    for (const ReciboSaudeDados::PagamentoRecibo& p : pagamentos)
        ids << p.id;
    // The marks are stored all together or not at all, so on failure the warning can list every
    // payment of the file. The file itself stays on disk.
    if (!ReciboSaudeDados::registrarExportados(ids, QFileInfo(caminho).fileName(),
            Relogio::agora().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), &erro)) {
        avisarNaoRegistrados(this, completo, pagamentos, erro);
        return;
    }
    Caixa::informacao(this, kTitulo, textoDeSucesso(linhas.size(), completo));
    atualizarTabela();
}
