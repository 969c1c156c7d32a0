// The reminder history page of a busy practice, next to the bare work it
// needs: a log of 50 000 sends (or the number given as argument) over two
// years, half of them with a delivery state stored, opened in full history
// (both queries, every row made into cells, one sort), against the bare
// full-history query run through SQLite's C API.
#include "Medida.h"
#include "Semeadura.h"
#include "SqliteNu.h"

#include "db/DbLocal.h"
#include "db/Transacao.h"
#include "notices/HistoricoAvisosView.h"
#include "support/AmbienteTeste.h"

#include <QApplication>
#include <QTableWidget>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

using Semeadura::executar;

// `n` sends of 200 patients, one every 20 minutes back from today; one in
// ten failed; every even one has a notice number with a stored state.
bool semear(int n)
{
    Transacao transacao;
    const QString serie = Semeadura::serie();
    return executar(serie
                   + QStringLiteral("INSERT INTO meus_pacientes (nome, estado) SELECT printf('Paciente %d', "
                                    "i), 'Ativo' FROM s"),
               200)
        && executar(serie
                + QStringLiteral(
                    "INSERT INTO avisos_log (id_paciente, nome_paciente, tipo, canal, data_hora, "
                    "sucesso, detalhe, aviso_id) SELECT 1 + i % 200, printf('Paciente %d', 1 + i % 200), "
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

} // namespace

int main(int argc, char** argv)
{
    AmbienteTeste::preparar();
    QApplication app(argc, argv);
    const int n = argc > 1 ? std::atoi(argv[1]) : 50000;
    if (!Semeadura::abrirBanco() || !semear(n))
        return 1;
    SqliteNu banco(DbLocal::caminhoBanco());
    sqlite3_stmt* historico = banco.preparar(kHistorico);
    SqliteNu::executar(historico); // warms the page cache

    std::unique_ptr<HistoricoAvisosView> pagina;
    int linhas = 0;
    const Medida::Par t = Medida::medirAlternando(
        9,
        [&] {
            pagina = std::make_unique<HistoricoAvisosView>();
            linhas = pagina->findChild<QTableWidget*>()->rowCount();
        },
        [historico] { SqliteNu::executar(historico); }, [&pagina] { pagina.reset(); });
    pagina.reset();
    if (linhas != n) {
        std::fprintf(stderr, "a página mostrou %d linhas de %d\n", linhas, n);
        return 1;
    }
    char figura[64];
    std::snprintf(figura, sizeof figura, "%6d avisos: histórico completo aberto", n);
    return Medida::imprimir(figura, t.produto, t.limite, 6) ? 0 : 1;
}
