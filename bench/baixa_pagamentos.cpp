// One full page of bank payments (500 new ones) settled by the payment sync
// on a practice of 10 000 patients and 200 000 charged appointments, next to
// the bare statements each settlement needs, run through SQLite's C API on a
// connection of its own: the look-ups of the payment, the patient and the
// account, then in one transaction the ledger payment, the patient's credits
// and open appointments, the application and the appointment's new paid
// amount, the payment's record and the charge's new status. The program's
// time also holds the page's HTTP request to a loopback stand-in and its JSON.
#include "Medida.h"
#include "Semeadura.h"

#include "db/DbLocal.h"
#include "db/Transacao.h"
#include "receiving/RecebimentosSync.h"
#include "support/AmbienteTeste.h"
#include "support/ServidorRecebimentosTeste.h"
#include "ui/Caixa.h"

#include <QApplication>
#include <QEventLoop>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QSqlQuery>
#include <QTimer>

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>

namespace {

// Together with kConsultas this gives 200000 / 10000 = 20 appointments a patient. It must stay at
// or above kPagina, since charge i is made for patient i.
constexpr int kPacientes = 10000;
constexpr int kConsultas = 200000;
constexpr int kPagina = 500;

// Prints the database's error with the statement and returns false, so the && chains of semear and
// desfazer stop at the first failure and never reach confirmar.
bool executar(const QString& sql)
{
    QSqlQuery q;
    if (q.exec(sql))
        return true;
    std::fprintf(stderr, "%s | %s\n", qPrintable(q.lastError().text()), qPrintable(sql));
    return false;
}

// Patients with 20 open appointments each, an account with automatic
// settlement and one open charge for each of the first 500 patients.
bool semear()
{
    Transacao t;
    // Yields the numbers 1 to %1, one row each, from which the inserts work out their values
    // without a round trip per row.
    const QString serie
        = QStringLiteral("WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < %1) ");
    // Appointment i goes to patient 1 + (i - 1) % 10000, so patient 1 gets rows 1, 10001 and so on
    // up to 190001, each 100 days after the last. Row 101 falls on 2020-01-02 at 07h28. Each costs
    // 150, the 15000 cents of a charge, so one payment settles exactly one appointment. The last
    // arg() binds to its own literal only, not to the joined text.
    return executar(serie.arg(kPacientes)
               + QStringLiteral("INSERT INTO meus_pacientes (nome) SELECT printf('Paciente %d', i) FROM s"))
        && executar(serie.arg(kConsultas)
            + QStringLiteral(
                "INSERT INTO agenda_realizada (data, horario, id_paciente, cobrar, valor_cobrado, "
                "valor_pago, fechamento_dia) SELECT date('2020-01-01', printf('+%d days', (i - 1) / 100)), "
                "printf('%02dh%02d', 7 + ((i - 1) % 100) / 8, ((i - 1) % 8) * 7), 1 + (i - 1) % %1, 1, "
                "150, 0, 1 FROM s")
                  .arg(kPacientes))
        && executar(serie.arg(kPagina)
            + QStringLiteral(
                "INSERT INTO recebimento_cobrancas (id_paciente, valor_centavos, idempotencia, "
                "cobranca_id, status) SELECT i, 15000, printf('k%d', i), printf('c%d', i), 'ATIVA' "
                "FROM s"))
        && executar(
            QStringLiteral("INSERT INTO contas_recebimento (nome, tipo, conta_id) VALUES ('Sicoob PJ', "
                           "'empresa', '17')"))
        && executar(QStringLiteral("INSERT OR IGNORE INTO meu_cadastro (id, nome) VALUES (1, 'Dra. Ana')"))
        && t.confirmar();
}

// Back to before the page: no payment booked, every charge open.
void desfazer()
{
    Transacao t;
    const bool ok = executar(QStringLiteral("DELETE FROM mp_pagamento_consulta"))
        && executar(QStringLiteral("DELETE FROM mp_pagamentos"))
        && executar(QStringLiteral("DELETE FROM recebimento_pagamentos"))
        && executar(QStringLiteral("UPDATE agenda_realizada SET valor_pago = 0 WHERE valor_pago <> 0"))
        && executar(QStringLiteral("UPDATE recebimento_cobrancas SET status = 'ATIVA'"))
        && executar(QStringLiteral("UPDATE meu_cadastro SET recebimento_pagamentos_desde = ''"))
        && t.confirmar();
    // A half-restored database would make the next timed run do different work, so the whole
    // benchmark ends here.
    if (!ok)
        std::exit(1);
}

// Item i must match what semear stored: charge "c" + i, patient i, 15000 cents and account "17".
// Payment 1 is thus p1 for charge c1 of patient 1.
QJsonArray pagina()
{
    QJsonArray a;
    for (int i = 1; i <= kPagina; ++i)
        a << QJsonObject { { "pagamento_id", QStringLiteral("p%1").arg(i) },
            { "cobranca_id", QStringLiteral("c%1").arg(i) }, { "valor_centavos", 15000 },
            { "devolvido_centavos", 0 }, { "ambiente", "producao" }, { "pago_em", "2026-04-01T13:30:00Z" },
            { "registrado_em", QStringLiteral("r%1").arg(i) }, { "conta_id", "17" },
            { "referencia", QJsonObject { { "id_paciente", QString::number(i) } } } };
    return a;
}

// The same work, statement by statement, on a connection of its own.
class Nua {
public:
    // Prepares every statement up front, so the timed pages pay for running SQL and not for
    // parsing it. The tables must already exist by then.
    explicit Nua(const QString& caminho)
    {
        sqlite3_open_v2(caminho.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr);
        // The negative cache size is in KiB, about 20 MB. The busy timeout lets this connection
        // wait up to 5 s for a lock, since the program has the same file open.
        sqlite3_exec(m_db,
            "PRAGMA cache_size = -20000; PRAGMA synchronous = NORMAL; PRAGMA temp_store = MEMORY; "
            "PRAGMA busy_timeout = 5000",
            nullptr, nullptr, nullptr);
        // The position in this array is the number pagina passes to passo, from 0 for the payment
        // look-up to 11 for COMMIT. Adding or moving a statement means renumbering those calls.
        const char* sql[] = {
            "SELECT devolvido_centavos, id_paciente, situacao FROM recebimento_pagamentos WHERE pagamento_id "
            "= ?",
            "SELECT nome FROM meus_pacientes WHERE id = ?",
            "SELECT id FROM contas_recebimento WHERE conta_id = ?",
            "BEGIN",
            "INSERT INTO mp_pagamentos (id_paciente, data, valor_pago, origem, id_conta_recebimento) VALUES "
            "(?, "
            "'2026-04-01', 150.0, 'pix', ?)",
            "SELECT p.id, p.valor_pago - COALESCE((SELECT SUM(c.valor_aplicado) FROM mp_pagamento_consulta c "
            "WHERE "
            "c.id_pagamento = p.id), 0) FROM mp_pagamentos p WHERE p.id_paciente = ? AND p.estornado = 0 "
            "ORDER BY "
            "p.data ASC, p.id ASC",
            "SELECT id, valor_cobrado, valor_pago FROM agenda_realizada WHERE id_paciente = ? AND cobrar = 1 "
            "AND "
            "fechamento_dia = 1 AND valor_pago < valor_cobrado ORDER BY data ASC, horario ASC",
            "INSERT INTO mp_pagamento_consulta (id_pagamento, id_agenda_realizada, valor_aplicado) VALUES "
            "(?, ?, "
            "150.0)",
            "UPDATE agenda_realizada SET valor_pago = 150.0 WHERE id = ?",
            "INSERT OR REPLACE INTO recebimento_pagamentos (pagamento_id, cobranca_id, id_paciente, "
            "valor_centavos, "
            "devolvido_centavos, ambiente, pago_em, id_mp_pagamento, situacao, registrado_local_em) VALUES "
            "(?, ?, "
            "?, 15000, 0, 'producao', '2026-04-01T13:30:00Z', ?, 'baixado', '2026-04-10 12:00:00')",
            "UPDATE recebimento_cobrancas SET status = 'CONCLUIDA', atualizado_em = '2026-04-10 12:00:00' "
            "WHERE "
            "cobranca_id = ?",
            "COMMIT",
        };
        for (const char* s : sql) {
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(m_db, s, -1, &st, nullptr) != SQLITE_OK)
                std::fprintf(stderr, "%s: %s\n", s, sqlite3_errmsg(m_db));
            // Stored even when preparing failed, so that the later statements keep their
            // positions.
            m_st.push_back(st);
        }
    }
    ~Nua()
    {
        // Statements go first: sqlite3_close refuses to close a connection that still has
        // unfinalized ones.
        for (sqlite3_stmt* st : m_st)
            sqlite3_finalize(st);
        sqlite3_close(m_db);
    }

    // Each payment has its own transaction, so a page costs 500 commits. The three look-ups run
    // before BEGIN.
    void pagina()
    {
        for (int i = 1; i <= kPagina; ++i) {
            const QByteArray pagamento = QByteArray("p") + QByteArray::number(i);
            const QByteArray cobranca = QByteArray("c") + QByteArray::number(i);
            passo(0, { texto(pagamento) });
            passo(1, { i });
            int conta = 0;
            passo(2, { texto("17") }, [&conta](sqlite3_stmt* st) { conta = sqlite3_column_int(st, 0); });
            passo(3, {});
            passo(4, { i, conta });
            // Must be read before step 7, whose insert would replace this value with the id of the
            // application row.
            const qint64 idMp = sqlite3_last_insert_rowid(m_db);
            // Reads the patient's credits only for their cost; the id needed is already in idMp.
            passo(5, { i });
            qint64 consulta = 0;
            // Rows come oldest first, so the first id is the appointment to settle. The rest are
            // still stepped through, as reading all open appointments is part of the bound.
            passo(6, { i }, [&consulta](sqlite3_stmt* st) {
                if (consulta == 0)
                    consulta = sqlite3_column_int64(st, 0);
            });
            passo(7, { idMp, consulta });
            passo(8, { consulta });
            passo(9, { texto(pagamento), texto(cobranca), i, idMp });
            passo(10, { texto(cobranca) });
            passo(11, {});
        }
    }

private:
    // One bound parameter, a number or a text. The constructors are not explicit, so a braced list
    // can mix plain integers with texto(...).
    struct Valor {
        Valor(qint64 n)
            : numero(n)
        {
        }
        Valor(int n)
            : numero(n)
        {
        }
        qint64 numero = 0;
        QByteArray texto;
        bool ehTexto = false;
    };
    static Valor texto(const QByteArray& t)
    {
        Valor v(0);
        v.texto = t;
        v.ehTexto = true;
        return v;
    }

    // Runs statement i to its end with the values bound in order, calling linha on each row. The
    // template default is needed because a type cannot be deduced from a default argument.
    template <typename Linha = void (*)(sqlite3_stmt*)>
    void passo(
        int i, std::initializer_list<Valor> valores, Linha linha = [](sqlite3_stmt*) {})
    {
        sqlite3_stmt* st = m_st[size_t(i)];
        // SQLite rejects binding to a statement that has been stepped and not reset, and each one
        // is reused for all 500 payments.
        sqlite3_reset(st);
        int n = 1;
        for (const Valor& v : valores) {
            if (v.ehTexto)
                sqlite3_bind_text(st, n++, v.texto.constData(), int(v.texto.size()), SQLITE_TRANSIENT);
            else
                sqlite3_bind_int64(st, n++, v.numero);
        }
        int r;
        while ((r = sqlite3_step(st)) == SQLITE_ROW) {
            // Fetches every column, so the bound includes reading the values and not just finding
            // the rows.
            for (int c = 0; c < sqlite3_column_count(st); ++c)
                sqlite3_column_value(st, c);
            linha(st);
        }
        if (r != SQLITE_DONE)
            std::fprintf(stderr, "passo %d: %s\n", i, sqlite3_errmsg(m_db));
    }

    sqlite3* m_db = nullptr;
    std::vector<sqlite3_stmt*> m_st;
};

} // namespace

int main(int argc, char** argv)
{
    AmbienteTeste::preparar();
    QApplication app(argc, argv);
    Caixa::ativarModoTeste();
    AmbienteTeste::limparDados();
    if (!Semeadura::abrirBanco() || !semear())
        return 1;

    ServidorRecebimentosTeste servidor;
    if (!servidor.ligar())
        return 1;
    servidor.concederCracha();
    ServidorApiTeste::usarToken(QStringLiteral("tok-bench"));
    const QJsonArray itens = pagina();
    servidor.quandoTratar(
        "GET", QStringLiteral("/v1/recebimentos/pagamentos"), [itens](const ServidorHttpTeste::Pedido& p) {
            // The first page names "fim" as the next marker, and asking from there gives an empty
            // list, so a sync that follows the markers comes to an end.
            const bool fim = p.consulta.contains(QLatin1String("desde=fim"));
            return ServidorHttpTeste::Resposta::json(
                200, { { "pagamentos", fim ? QJsonArray() : itens }, { "proximo_desde", "fim" } });
        });
    QNetworkAccessManager nam;
    int baixados = 0;
    QObject::connect(RecebimentosSync::Notificador::instancia(), &RecebimentosSync::Notificador::baixasFeitas,
        [&baixados](int n, bool, const QStringList&) { baixados = n; });

    const auto sincronizar = [&] {
        // Cleared so that a run that times out cannot pass the check below with the count of the
        // run before.
        baixados = 0;
        QEventLoop laco;
        QObject::connect(RecebimentosSync::Notificador::instancia(),
            &RecebimentosSync::Notificador::baixasFeitas, &laco, &QEventLoop::quit);
        // Gives up after 60 s. With the loop as context, a timer left over from a finished run
        // dies with it.
        QTimer::singleShot(60000, &laco, &QEventLoop::quit);
        RecebimentosSync::sincronizar(&nam);
        laco.exec();
        if (baixados != kPagina) {
            std::fprintf(stderr, "baixados %d de %d\n", baixados, kPagina);
            std::exit(1);
        }
    };
    const int vezes = 5;
    // It also leaves all 500 payments booked, so the first timed run relies on the desfazer handed
    // to medir.
    sincronizar(); // warms the caches and the connection
    const Medida::Tempos produto = Medida::medir(vezes, sincronizar, desfazer);
    // Opened only after the program's runs, so that this second connection plays no part in their
    // times.
    Nua nua(DbLocal::caminhoBanco());
    desfazer();
    // An untimed page, giving the bare side the same warm start as the program.
    nua.pagina();
    const Medida::Tempos limite = Medida::medir(
        vezes, [&nua] { nua.pagina(); }, desfazer);
    const bool ok = Medida::imprimir("500 pagamentos novos baixados", produto, limite, 2);
    AmbienteTeste::limparDados();
    // Exit code 2 means the target of twice the bound was missed; 1 means the setup or a run
    // failed.
    return ok ? 0 : 2;
}
