// How much one pass of the phone agenda copy costs, without the network,
// over the work it cannot avoid. A busy practice (full weekly agenda, fit-ins
// and cancellations, a year of confirmations, reminders and attendance rows,
// five phones) is seeded; the pass builds the 14-day document, its digest and
// the five per-phone texts and seals them. The bound reads the same rows with
// plain queries over the 14 days through SQLite's C API and runs
// XChaCha20-Poly1305 over the same bytes.
#include "Medida.h"
#include "Semeadura.h"
#include "SqliteNu.h"

#include "support/AmbienteTeste.h"

#include "agenda/Agenda.h"
#include "agenda/Feriados.h"
#include "app/Relogio.h"
#include "app/Resumo.h"
#include "db/DbLocal.h"
#include "db/Transacao.h"
#include "phones/Celulares.h"
#include "phones/RetratoCelular.h"
#include "phones/SeloCelular.h"
#include "ui/Fmt.h"

#include <QCoreApplication>
#include <QVariant>

#include <sodium.h>

namespace {

// The seeded rows, the bounds in ler and the stopped clock all hang on this date. Several literals
// agree with it and have to move with it: the fortnightly reference 2025-03-03, the phones'
// connection days, confirmacoes_desde and the 10:00 stamps in passe and main.
const QDate kHoje(2025, 3, 10); // a Monday
// Counts kHoje itself, so the window runs from 2025-03-10 to 2025-03-23. povoar stops before kHoje
// + 14, while ler uses kHoje + 13 because BETWEEN includes both ends.
constexpr int kDias = 14;

// Start of slot i in minutes after midnight, for i from 0 to 19: ten half hours from 07h00, then
// ten from 13h00. Slot 3 gives 420 + 90 = 510, which is 08h30; slot 12 gives 780 + 60 = 840, which
// is 14h00. From 20 on the afternoon starts would repeat.
int inicioDoHorario(int i)
{
    return (i < 10 ? 7 * 60 : 13 * 60) + (i % 10) * 30;
}

bool povoar()
{
    // Around twenty thousand inserts share this one transaction; without it SQLite would commit
    // each statement on its own. A failed insert returns before confirmar is reached.
    Transacao transacao;
    if (!Semeadura::executar(
            QStringLiteral("INSERT INTO meu_cadastro (id, nome, confirmacoes_desde) VALUES (1, ?, ?)"),
            { QStringLiteral("Dra. Helena Martins de Souza"), QStringLiteral("2025-03-09T22:00:00.000Z") }))
        return false;
    // All seven days work until 21h00, although the weekly rows end at 18h00. The late fit-in
    // added below therefore starts exactly where the working hours end.
    for (int nr = 1; nr <= 7; ++nr) {
        if (!Semeadura::executar(
                QStringLiteral("INSERT INTO cfg_agenda (nr_dia_semana, ativo_manha, inicio_manha, fim_manha, "
                               "ativo_tarde, inicio_tarde, fim_tarde) VALUES (?, 1, '07h00', '12h00', 1, "
                               "'13h00', '21h00')"),
                { nr }))
            return false;
    }
    // Every weekday full: 20 weekly rows of 30 minutes, a quarter of them fortnightly.
    int paciente = 1;
    // The patient number keeps counting across the days, so ids run from 1 to 140 and slot i of
    // day nr belongs to patient (nr - 1) * 20 + i + 1. The dated rows below recompute that formula
    // instead of reading the ids back, so both must change together.
    for (int nr = 1; nr <= 7; ++nr) {
        for (int i = 0; i < 20; ++i, ++paciente) {
            const int inicio = inicioDoHorario(i);
            if (!Semeadura::executar(
                    QStringLiteral("INSERT INTO agenda_semanal (dia_da_semana, id_atendimento, "
                                   "descricao_atendimento, tempo_atendimento, inicio_atendimento, "
                                   "fim_atendimento, valor_atendimento, data_referencia, id_paciente, "
                                   "nome_paciente) VALUES (?, 1, 'Sessão', '00h30', ?, ?, 180, ?, ?, ?)"),
                    { nr, Fmt::minutosParaHoras(inicio), Fmt::minutosParaHoras(inicio + 30),
                        i % 4 == 0 ? QStringLiteral("2025-03-03") : QString(), paciente,
                        QStringLiteral("Paciente Número %1 da Silva Costa").arg(paciente) }))
                return false;
        }
    }
    // A year before and the two weeks ahead: reminders with confirmation,
    // answers and attendance rows for every weekly slot; in the window, a
    // cancellation and two fit-ins a day, and two missed appointments.
    const QString lembrete = QStringLiteral(
        "INSERT INTO avisos_lembrete (data, horario, id_paciente, com_confirmacao) VALUES (?, ?, ?, 1)");
    const QString resposta
        = QStringLiteral("INSERT INTO confirmacoes_consulta (confirmacao_id, id_paciente, data, "
                         "horario, resposta, respondido_em) VALUES (?, ?, ?, ?, ?, ?)");
    const QString realizada
        = QStringLiteral("INSERT INTO agenda_realizada (data, horario, id_paciente, nome_paciente, "
                         "compareceu, cobrar, fechamento_dia) VALUES (?, ?, ?, 'Paciente', ?, ?, ?)");
    int confirmacao = 1;
    // Covers 365 past days and the 14 of the window, 379 in all. The past rows lie outside the
    // dates that ler asks for, but they give the tables the size a query has to search through.
    for (QDate d = kHoje.addDays(-365); d < kHoje.addDays(kDias); d = d.addDays(1)) {
        const QString data = d.toString(Qt::ISODate);
        const int nr = Agenda::nrDiaSemana(d);
        for (int i = 0; i < 20; ++i) {
            const QString h = Fmt::minutosParaHoras(inicioDoHorario(i));
            // Same patient as in the weekly row: day 3, slot 4 gives 2 * 20 + 4 + 1 = 45. This
            // needs nrDiaSemana to number the days 1 to 7 as the weekly seed does.
            const int p = (nr - 1) * 20 + i + 1;
            if (!Semeadura::executar(lembrete, { data, h, p }))
                return false;
            // The short circuit leaves confirmacao untouched for skipped slots, so the ids stay
            // consecutive. Thirteen of the 20 slots get an answer each day; of these only slots 5
            // and 10 say nao_vai, since 0 and 15 are already skipped as multiples of 3.
            if (i % 3 != 0
                && !Semeadura::executar(resposta,
                    { QString::number(confirmacao++), p, data, h,
                        i % 5 == 0 ? QStringLiteral("nao_vai") : QStringLiteral("confirmou"),
                        d.addDays(-1).toString(Qt::ISODate) + QStringLiteral("T12:00:00Z") }))
                return false;
            const bool passado = d < kHoje;
            // Past days get a row for every slot, with 0, 7 and 14 missed. From kHoje on only
            // slots 0 and 1 get one, the first missed and the second attended, both with
            // fechamento_dia 0. In the window the faltas query thus finds one row a day and the
            // fechamento query none.
            if ((passado || i < 2)
                && !Semeadura::executar(
                    realizada, { data, h, p, i % 7 == 0 ? 0 : 1, i % 2, passado ? 1 : 0 }))
                return false;
        }
        if (d >= kHoje) {
            // Slot 3 (08h30) becomes the cancellation, with substitute 0 and no name; slot 12
            // (14h00) goes to substitute 900. Both name the weekly patient of the slot as the
            // original.
            for (int i : { 3, 12 }) {
                const int inicio = inicioDoHorario(i);
                const bool encaixe = i == 12;
                if (!Semeadura::executar(
                        QStringLiteral(
                            "INSERT INTO agenda_excecoes (data, inicio_atendimento, fim_atendimento, "
                            "id_paciente_original, nome_paciente_original, id_atendimento_original, "
                            "id_paciente_substituto, nome_paciente_substituto, "
                            "id_atendimento_substituto) VALUES (?, ?, ?, ?, 'Paciente', 1, ?, ?, ?)"),
                        { data, Fmt::minutosParaHoras(inicio), Fmt::minutosParaHoras(inicio + 30),
                            (nr - 1) * 20 + i + 1, encaixe ? 900 : 0,
                            encaixe ? QStringLiteral("Encaixe de Oliveira") : QString(), encaixe ? 1 : 0 }))
                    return false;
            }
            // This fit-in has no original patient because no weekly row exists at 21h00; it adds
            // an appointment rather than replacing one.
            if (!Semeadura::executar(
                    QStringLiteral(
                        "INSERT INTO agenda_excecoes (data, inicio_atendimento, fim_atendimento, "
                        "id_paciente_substituto, nome_paciente_substituto, id_atendimento_substituto) "
                        "VALUES (?, '21h00', '21h30', 901, 'Encaixe Tardio', 1)"),
                    { data }))
                return false;
        }
    }
    for (int i = 0; i < 5; ++i) {
        // Each phone gets its own 32-byte key, filled with the byte 1 to 5 and stored as base64.
        // The connection days 2025-03-01 to 2025-03-05 make the order by conectado_em match cel-0
        // to cel-4. The day is built from one digit, so more than nine phones would need another
        // format.
        QByteArray chave(32, char(i + 1));
        if (!Semeadura::executar(
                QStringLiteral("INSERT INTO celulares_agenda (celular_id, nome, chave, conectado_em) "
                               "VALUES (?, ?, ?, ?)"),
                { QStringLiteral("cel-%1").arg(i), QStringLiteral("Celular %1").arg(i),
                    QString::fromLatin1(chave.toBase64()),
                    QStringLiteral("2025-03-0%1 10:00:00").arg(i + 1) }))
            return false;
    }
    if (!transacao.confirmar())
        return false;
    // Runs after the seeding transaction has been confirmed, so it is not part of it.
    Feriados::cadastrarNacionais();
    return true;
}

// The pass of the phone copy without its uploads.
QList<QByteArray> passe()
{
    // The document is built once and shared by all phones; only doCelular and the sealing are
    // repeated for each one.
    const AgendaCelular::TextoDoRetrato retrato = AgendaCelular::montarRetrato();
    // The digest is thrown away: it is computed here only so that its cost counts in the pass.
    Resumo::sha256(retrato.texto());
    // A fixed stamp, the same one main uses for the bound's texts, so both sides encipher texts
    // made from the same input.
    const QString carimbo = QStringLiteral("2025-03-10T10:00:00-03:00");
    QList<QByteArray> corpos;
    for (const AgendaCelular::Celular& c : AgendaCelular::listarCelulares())
        corpos.append(AgendaCelular::selarRetrato(c.chave, c.celularId, retrato.doCelular(carimbo, c)));
    return corpos;
}

// The same rows through SQLite's C API, each table read once for the 14 days
// (the working hours of the whole week with one query), each statement
// prepared once, then the cipher over the same texts.
struct Limite {
    // Must stay the first member: members are initialised in order of declaration, and every
    // statement below is prepared through this connection.
    SqliteNu banco;
    sqlite3_stmt* folgas;
    sqlite3_stmt* feriados;
    sqlite3_stmt* semanais;
    sqlite3_stmt* excecoes;
    sqlite3_stmt* fechamento;
    sqlite3_stmt* expediente;
    sqlite3_stmt* respostas;
    sqlite3_stmt* pedidos;
    sqlite3_stmt* faltas;
    sqlite3_stmt* cadastro;
    sqlite3_stmt* formato;
    sqlite3_stmt* celulares;

    // SQLite resolves tables and columns while preparing, so the schema must already exist at this
    // path when the object is built.
    explicit Limite(const QString& caminho)
        : banco(caminho)
        , folgas(banco.preparar("SELECT data_inicio, data_fim, motivo FROM dias_sem_atendimento WHERE "
                                "data_inicio <= ? AND data_fim >= ? ORDER BY data_inicio, id"))
        , feriados(banco.preparar("SELECT codigo, nome, dia, mes FROM feriados WHERE ativo = 1 ORDER BY id"))
        , semanais(banco.preparar(
              "SELECT id, id_atendimento, descricao_atendimento, tempo_atendimento, inicio_atendimento, "
              "fim_atendimento, valor_atendimento, data_referencia, id_paciente, nome_paciente, "
              "dia_da_semana "
              "FROM agenda_semanal ORDER BY id"))
        , excecoes(banco.preparar(
              "SELECT id, inicio_atendimento, fim_atendimento, id_paciente_original, nome_paciente_original, "
              "id_atendimento_original, descricao_atendimento_original, id_paciente_substituto, "
              "nome_paciente_substituto, id_atendimento_substituto, descricao_atendimento_substituto, "
              "valor_substituto, remarcar, remarcada_para, data FROM agenda_excecoes WHERE data BETWEEN ? "
              "AND ? "
              "ORDER BY id"))
        , fechamento(banco.preparar("SELECT horario, id_paciente, data FROM agenda_realizada WHERE data "
                                    "BETWEEN ? AND ? AND fechamento_dia = 1"))
        , expediente(banco.preparar("SELECT ativo_manha, inicio_manha, fim_manha, ativo_tarde, inicio_tarde, "
                                    "fim_tarde, nr_dia_semana FROM cfg_agenda"))
        , respostas(banco.preparar("SELECT id_paciente, data, horario, resposta, respondido_em, "
                                   "CAST(confirmacao_id AS INTEGER) FROM confirmacoes_consulta WHERE data "
                                   "BETWEEN ? AND ?"))
        , pedidos(
              banco.preparar("SELECT id_paciente, data, horario FROM avisos_lembrete WHERE data BETWEEN ? "
                             "AND ? AND com_confirmacao = 1"))
        , faltas(banco.preparar("SELECT data, horario, cobrar FROM agenda_realizada WHERE data BETWEEN ? AND "
                                "? AND compareceu = 0"))
        , cadastro(banco.preparar("SELECT nome, confirmacoes_desde FROM meu_cadastro WHERE id = 1 LIMIT 1"))
        , formato(banco.preparar("SELECT formato_nome FROM agenda_celular_cfg WHERE id = 1 LIMIT 1"))
        , celulares(banco.preparar(
              "SELECT celular_id, nome, chave, conectado_em FROM celulares_agenda ORDER BY conectado_em"))
    {
    }

    void ler()
    {
        // ISO dates compare as text in calendar order, so these strings can serve directly as
        // range bounds.
        const QString de = kHoje.toString(Qt::ISODate);
        const QString ate = kHoje.addDays(kDias - 1).toString(Qt::ISODate);
        // The arguments are swapped on purpose: a period off touches the window when it starts by
        // the last day and ends on or after the first. One from 2025-03-01 to 2025-03-12 is found
        // although it began before the window.
        SqliteNu::executar(folgas, { ate, de });
        SqliteNu::executar(feriados);
        // Has no date bounds: the 140 weekly rows apply to both weeks, so one read serves the
        // whole window.
        SqliteNu::executar(semanais);
        SqliteNu::executar(excecoes, { de, ate });
        SqliteNu::executar(fechamento, { de, ate });
        SqliteNu::executar(expediente);
        SqliteNu::executar(respostas, { de, ate });
        SqliteNu::executar(pedidos, { de, ate });
        SqliteNu::executar(faltas, { de, ate });
        SqliteNu::executar(cadastro);
        SqliteNu::executar(formato);
        SqliteNu::executar(celulares);
    }

    // Reuses one output buffer for all texts, so only the last ciphertext remains. That is enough
    // here, where only the time matters.
    static void cifrar(const QList<QByteArray>& textos, QByteArray& saida)
    {
        const unsigned char chave[32] = { 7 };
        unsigned char nonce[24];
        for (const QByteArray& t : textos) {
            // The cipher appends a 16-byte tag, so a 1000-byte text needs 1016 bytes of room. The
            // call writes straight into the buffer and does not check its size.
            saida.resize(t.size() + 16);
            // A new 24-byte nonce for each text, so the bound also pays for the random bytes.
            randombytes_buf(nonce, sizeof nonce);
            unsigned long long n = 0;
            const QByteArray ad = QByteArrayLiteral("orvela-retrato-1:cel-0");
            // The additional data is authenticated but not written to the output. The null
            // argument is the secret nonce, which this construction does not use.
            crypto_aead_xchacha20poly1305_ietf_encrypt(reinterpret_cast<unsigned char*>(saida.data()), &n,
                reinterpret_cast<const unsigned char*>(t.constData()), quint64(t.size()),
                reinterpret_cast<const unsigned char*>(ad.constData()), quint64(ad.size()), nullptr, nonce,
                chave);
        }
    }
};

} // namespace

// Exits with 0 when the pass is within the bound, 2 when it is not and 1 when the setup fails, so
// a slow result can be told from a broken run.
int main(int argc, char** argv)
{
    AmbienteTeste::preparar();
    QCoreApplication app(argc, argv);
    // Has to come before any cipher or random call. Only a negative result is a failure; 1 means
    // the library was already initialised.
    if (sodium_init() < 0)
        return 1;
    if (!Semeadura::abrirBanco())
        return 1;
    if (!povoar())
        return 1;
    // Stops the clock inside the seeded window before the first document is built; with the real
    // date the app code would look at days that have no seeded rows.
    Relogio::parar(QDateTime(kHoje, QTime(10, 0)));

    // The texts the bound enciphers: the five per-phone texts of one pass.
    const AgendaCelular::TextoDoRetrato retrato = AgendaCelular::montarRetrato();
    // Built once, outside the timed part, so the bound pays for reading and enciphering but not
    // for composing the texts.
    QList<QByteArray> textos;
    for (const AgendaCelular::Celular& c : AgendaCelular::listarCelulares())
        textos.append(retrato.doCelular(QStringLiteral("2025-03-10T10:00:00-03:00"), c));

    // Opened only after povoar has confirmed its transaction, since a second connection cannot see
    // uncommitted rows.
    Limite limite(DbLocal::caminhoBanco());
    QByteArray saida;
    for (int i = 0; i < 10; ++i) { // warm the page cache and the statement paths
        passe();
        limite.ler();
    }
    constexpr int kRodadas = 31;
    // Both sides do their full work in each call: the product runs passe, the bound reads all the
    // rows and then enciphers the prepared texts.
    const Medida::Par tempos = Medida::medirAlternando(
        kRodadas, [] { passe(); },
        [&] {
            limite.ler();
            Limite::cifrar(textos, saida);
        });
    char figura[64];
    // value(0) yields an empty text when there are no phones, where indexing would be out of
    // range. The division drops the remainder, so 2047 bytes show as 1 KB.
    std::snprintf(figura, sizeof figura, "passe do retrato (14 dias, 5 celulares, %d KB)",
        int(textos.value(0).size() / 1024));
    const bool dentro = Medida::imprimir(figura, tempos.produto, tempos.limite, 2);
    AmbienteTeste::limparDados();
    return dentro ? 0 : 2;
}
