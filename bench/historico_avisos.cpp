// The reminder history page of a busy practice, next to the bare work it
// needs: a log of 50 000 sends over two years, half of them with a delivery
// state stored, for a register of 10 000 and of 50 000 patients (or the
// sizes given as arguments). The page opened from the menu of the main
// window at 1366x768 until it is painted, in full history (the patients of
// the filter, the failures list, every row made into cells, one sort),
// against its three reads run through SQLite's C API, prepared once (the
// filter's names sorted by their keys made once each); the page's filter
// must offer its patients id by id in the order the database gives by the
// terms that list names without accents. And leaving it for the weekly
// agenda, against opening the agenda from a page that costs nothing to
// leave, plus 100 ms.
#include "FiltroNu.h"
#include "Medida.h"
#include "PaginaNoMenu.h"
#include "Semeadura.h"
#include "SqliteNu.h"

#include "db/DbLocal.h"
#include "db/Transacao.h"
#include "support/AmbienteTeste.h"
#include "ui/Caixa.h"

#include <QApplication>
#include <QComboBox>
#include <QTableWidget>

#include <QDateTime>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using Semeadura::executar;

const int kAvisos = 50000;

// `pacientes` patients (every tenth inactive) and `n` sends, one every 20
// minutes back from today; one in ten failed; every even one has a notice
// number with a stored state.
bool semear(int pacientes, int n)
{
    Transacao transacao;
    const QString serie = Semeadura::serie();
    const QString p = QString::number(pacientes);
    return executar(serie
                   + QStringLiteral("INSERT INTO meus_pacientes (nome, estado) SELECT printf('Paciente %d', "
                                    "i), CASE WHEN i % 10 = 0 THEN 'Inativo' ELSE 'Ativo' END FROM s"),
               pacientes)
        && executar(serie
                + QStringLiteral(
                    "INSERT INTO avisos_log (id_paciente, nome_paciente, tipo, canal, data_hora, "
                    "sucesso, detalhe, aviso_id) SELECT 1 + i % ")
                + p + QStringLiteral(", printf('Paciente %d', 1 + i % ") + p
                + QStringLiteral(
                    "), "
                    "CASE i % 3 WHEN 0 THEN 'lembrete' WHEN 1 THEN 'cobranca' ELSE 'valor_mes' END, "
                    "CASE i % 2 WHEN 0 THEN 'whatsapp' ELSE 'email' END, "
                    "datetime('now', 'localtime', printf('-%d minutes', i * 20)), "
                    "CASE WHEN i % 10 = 0 THEN 0 ELSE 1 END, "
                    "CASE WHEN i % 10 = 0 THEN 'Sem conexão com o servidor' ELSE '' END, "
                    "CASE WHEN i % 2 = 0 THEN printf('%d', 100000 + i) ELSE '' END FROM s"),
            n)
        && executar(serie
                + QStringLiteral(
                    "INSERT INTO avisos_situacao (aviso_id, situacao, mensagem, atualizado_em) "
                    "SELECT printf('%d', 100000 + 2 * i), CASE i % 4 WHEN 0 THEN 'lido' WHEN 1 THEN "
                    "'entregue' WHEN 2 THEN 'aceito' ELSE 'falhou' END, CASE i % 4 WHEN 3 THEN "
                    "'Número sem WhatsApp' ELSE '' END, '2025-01-01T00:00:00Z' FROM s"),
            n / 2)
        && transacao.confirmar();
}

const char* const kHistorico
    = "SELECT l.data_hora, l.nome_paciente, l.tipo, l.canal, l.sucesso, l.detalhe, l.aviso_id, s.situacao, "
      "s.mensagem FROM avisos_log l LEFT JOIN avisos_situacao s ON s.aviso_id = l.aviso_id AND l.aviso_id != "
      "'' "
      "ORDER BY l.data_hora DESC";

// The failures list of the last 30 days, as the page reads it.
const char* const kFalhas
    = "SELECT l.id, l.data_hora, l.nome_paciente, l.tipo, l.canal, l.sucesso, l.detalhe, l.aviso_id, "
      "s.situacao, s.mensagem, l.id_paciente, r.tipo_reenvio, r.data_consulta, r.horario, r.competencia FROM "
      "avisos_log l LEFT JOIN avisos_situacao s ON s.aviso_id = l.aviso_id AND l.aviso_id != '' LEFT JOIN "
      "avisos_log_ref r ON r.id_log = l.id WHERE l.data_hora >= ? ORDER BY l.data_hora DESC, l.id DESC";

bool medirTamanho(int pacientes)
{
    AmbienteTeste::limparDados();
    if (!Semeadura::abrirBanco() || !semear(pacientes, kAvisos))
        std::exit(1);
    SqliteNu banco(DbLocal::caminhoBanco());
    FiltroNu filtro(banco);
    sqlite3_stmt* falhas = banco.preparar(kFalhas);
    sqlite3_stmt* historico = banco.preparar(kHistorico);
    const std::vector<QVariant> desde { QDateTime::currentDateTime().addDays(-30).toString(
        QStringLiteral("yyyy-MM-dd HH:mm:ss")) };
    const auto nuas = [&] {
        filtro.ler();
        SqliteNu::executar(falhas, desde);
        SqliteNu::executar(historico);
    };
    nuas(); // warms the page cache
    const int vezes = 7;
    const Medida::Tempos limite = Medida::medir(vezes, nuas);

    std::unique_ptr<MainWindow> janela = PaginaNoMenu::abrirJanela();
    const Medida::Tempos pagina
        = PaginaNoMenu::medir(*janela, vezes, "abrirAvisosEnviados", PaginaNoMenu::kSemCusto);
    const auto* tabela = PaginaNoMenu::paginaAtual(*janela)->findChild<QTableWidget*>();
    if (!tabela || tabela->rowCount() != kAvisos) {
        std::fprintf(stderr, "a página mostrou %d linhas de %d\n", tabela ? tabela->rowCount() : -1, kAvisos);
        std::exit(1);
    }
    if (!filtro.confere(PaginaNoMenu::paginaAtual(*janela)->findChild<QComboBox*>()))
        std::exit(1);
    char figura[64];
    std::snprintf(figura, sizeof figura, "%6d pacientes: página aberta no menu", pacientes);
    const bool aberta = Medida::imprimir(figura, pagina, limite, 2);
    const bool saida = PaginaNoMenu::imprimirSaida(*janela, vezes, "abrirAvisosEnviados", pacientes);
    janela.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return aberta && saida;
}

} // namespace

int main(int argc, char** argv)
{
    PaginaNoMenu::calarAvisosDaPlataforma();
    AmbienteTeste::preparar();
    QApplication app(argc, argv);
    Caixa::ativarModoTeste();
    bool ok = true;
    for (const int n : Medida::tamanhos(argc, argv, { 10000, 50000 }))
        ok = medirTamanho(n) && ok;
    AmbienteTeste::limparDados();
    return ok ? 0 : 1;
}
