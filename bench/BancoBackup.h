/*
 * Fills the program's own database through its Qt connection, then gives the cheapest equivalents
 * of a backup, a restore and a full read to time against. cifrarNu and decifrarNu work on whole
 * files held in memory and must agree on the layout: 32 bytes of preamble, then one zlib stream
 * cut into sealed pieces. varreduraNua bypasses Qt and opens the file by path. Failures come back
 * as false, without exceptions.
 */
#pragma once

// What the backup benchmarks share: a practice database of about 100 MB (or
// the size asked for)
// (patients, consultations and sealed record entries, which do not
// compress), and the bare lower bounds on the same bytes: zlib level 9 with
// raw secret-stream pieces, their reverse, and a bare sqlite3 scan.
#include "db/DbLocal.h"
#include "db/Transacao.h"
#include "support/AmbienteTeste.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <sodium.h>
#include <sqlite3.h>
#include <zlib.h>

#include <cstdio>
#include <memory>
#include <sys/resource.h>

namespace BancoBackup {

constexpr qint64 kTamanhoAlvo = 100LL * 1024 * 1024;
// Plain bytes per sealed piece. Sealing adds 17 bytes, so a full piece takes 65553 in the file,
// and both directions must use the same size.
constexpr int kPedaco = 65536;

// The peak resident memory of the whole process so far. It never goes down, so a figure taken
// after one step still includes the steps before it.
inline long picoMb()
{
    rusage r {};
    getrusage(RUSAGE_SELF, &r);
    // Linux reports ru_maxrss in KiB, so this gives MiB.
    return r.ru_maxrss / 1024;
}

// The number makes each line distinct although the five sentences repeat: 7 gives the third
// sentence followed by "Sessão 7.".
inline QString linhaClinica(int i)
{
    static const char* const frases[] = { "Relata melhora do sono e da ansiedade durante a semana.",
        "Retomou as atividades físicas; discute a relação com a família.", "Falta justificada; remarcado.",
        "Sessão centrada em estratégias para lidar com o trabalho.",
        "Sem queixas novas; segue o plano combinado." };
    return QString::fromUtf8(frases[i % 5]) + QStringLiteral(" Sessão %1.").arg(i);
}

// Returns false in every case, so that a caller can print the error and leave in one statement.
inline bool falhou(const QSqlQuery& q)
{
    std::printf("%s\n", qPrintable(q.lastError().text()));
    return false;
}

// Seeds the database up to `alvo` bytes; commits every 2000 record entries,
// so that the file's size can be watched.
inline bool semear(qint64 alvo = kTamanhoAlvo)
{
    // The fixed seed repeats the same sequence of sizes and random words in each run, which keeps
    // runs comparable.
    QRandomGenerator g(2026);
    auto t = std::make_unique<Transacao>();
    QSqlQuery q;
    q.prepare(QStringLiteral("INSERT INTO meus_pacientes (nome, celular, email) VALUES (?, ?, ?)"));
    for (int i = 1; i <= 8000; ++i) {
        q.addBindValue(QStringLiteral("Paciente %1 da Conceição Araújo").arg(i));
        q.addBindValue(QStringLiteral("(21) 9%1").arg(87650000 + i));
        q.addBindValue(QStringLiteral("paciente%1@exemplo.com.br").arg(i));
        if (!q.exec())
            return falhou(q);
    }
    q.prepare(
        QStringLiteral("INSERT INTO agenda_realizada (data, horario, id_paciente, descricao_atendimento, "
                       "valor_atendimento) VALUES (?, ?, ?, ?, ?)"));
    // Forty consultations a day, every 15 minutes from 08:00 to 17:45. For i = 47 the date is
    // 2005-01-02 and the time 09:45.
    for (int i = 0; i < 300000; ++i) {
        q.addBindValue(QDate(2005, 1, 1).addDays(i / 40).toString(Qt::ISODate));
        q.addBindValue(QStringLiteral("%1:%2")
                           .arg(8 + (i % 40) / 4, 2, 10, QLatin1Char('0'))
                           .arg((i % 4) * 15, 2, 10, QLatin1Char('0')));
        q.addBindValue(1 + i % 8000);
        q.addBindValue(linhaClinica(i));
        q.addBindValue(150.0 + (i % 7) * 12.5);
        if (!q.exec())
            return falhou(q);
    }
    q.prepare(QStringLiteral(
        "INSERT INTO prontuario (id_paciente, nome_paciente, data, horario, conteudo, cifrado) "
        "VALUES (?, ?, ?, ?, ?, 1)"));
    // The size is looked at only between batches, so the file may pass `alvo` by up to one batch;
    // `i` advances in the inner loop alone. A fresh QFileInfo each time avoids a cached size.
    for (int i = 0; QFileInfo(DbLocal::caminhoBanco()).size() < alvo; ++i) {
        for (int k = 0; k < 2000; ++k, ++i) {
            // From 400 to 1599 bytes, since bounded() excludes its upper limit.
            QByteArray cifrado(400 + int(g.bounded(1200)), Qt::Uninitialized);
            g.fillRange(reinterpret_cast<quint32*>(cifrado.data()), cifrado.size() / 4);
            q.addBindValue(1 + i % 8000);
            q.addBindValue(QStringLiteral("Paciente %1 da Conceição Araújo").arg(1 + i % 8000));
            // Forty-eight entries a day, one each half hour: i = 53 falls on 2005-01-02 at 02:30.
            q.addBindValue(QDate(2005, 1, 1).addDays(i / 48).toString(Qt::ISODate));
            q.addBindValue(QStringLiteral("%1:%2")
                               .arg(i % 48 / 2, 2, 10, QLatin1Char('0'))
                               .arg(i % 2 * 30, 2, 10, QLatin1Char('0')));
            q.addBindValue(cifrado);
            if (!q.exec())
                return falhou(q);
        }
        if (!t->confirmar())
            return false;
        // In WAL mode committed pages may still sit in the separate log, where the size test above
        // would not see them. The checkpoint moves them into the main file; it has to come after
        // the commit and before the next transaction opens.
        QSqlQuery(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        t = std::make_unique<Transacao>();
    }
    // Commits the patients and consultations when the file had already reached `alvo` and the loop
    // never ran.
    return t->confirmar();
}

// An unreadable file and an empty one both give an empty array.
inline QByteArray lerTudo(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool gravarTudo(const QString& caminho, const QByteArray& bytes)
{
    QFile f(caminho);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size() && f.flush();
}

// The least any writer of this format must do.
inline bool cifrarNu(const QString& origem, const QString& destino, const QByteArray& chave)
{
    const QByteArray dados = lerTudo(origem);
    // compressBound covers the worst case, so the output buffer cannot be too small. `tam` goes in
    // as the capacity and comes back as the real length, hence the resize below.
    uLongf tam = compressBound(uLong(dados.size()));
    QByteArray z(qsizetype(tam), Qt::Uninitialized);
    if (compress2(reinterpret_cast<Bytef*>(z.data()), &tam, reinterpret_cast<const Bytef*>(dados.constData()),
            uLong(dados.size()), 9)
        != Z_OK)
        return false;
    z.resize(qsizetype(tam));
    QFile f(destino);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    crypto_secretstream_xchacha20poly1305_state s;
    unsigned char cab[crypto_secretstream_xchacha20poly1305_HEADERBYTES];
    crypto_secretstream_xchacha20poly1305_init_push(
        &s, cab, reinterpret_cast<const unsigned char*>(chave.constData()));
    // These 8 bytes and the 24 of the stream header make up the 32 that decifrarNu skips.
    f.write("QTRVBK01", 8);
    f.write(reinterpret_cast<const char*>(cab), sizeof cab);
    QByteArray sel(kPedaco + 17, Qt::Uninitialized);
    // For 150000 compressed bytes the pieces are 65536, 65536 and 18928, and the file ends up with
    // 150083 bytes. Only the last piece carries the final tag.
    for (qsizetype pos = 0; pos < z.size();) {
        const qsizetype n = qMin<qsizetype>(kPedaco, z.size() - pos);
        const unsigned char tag = pos + n >= z.size() ? crypto_secretstream_xchacha20poly1305_TAG_FINAL
                                                      : crypto_secretstream_xchacha20poly1305_TAG_MESSAGE;
        unsigned long long ts = 0;
        crypto_secretstream_xchacha20poly1305_push(&s, reinterpret_cast<unsigned char*>(sel.data()), &ts,
            reinterpret_cast<const unsigned char*>(z.constData()) + pos, quint64(n), nullptr, 0, tag);
        f.write(sel.constData(), qint64(ts));
        pos += n;
    }
    return f.flush();
}

// `tamanhoClaro` must be the exact original size: the file does not record it, and the whole
// buffer of that size is written out.
inline bool decifrarNu(
    const QString& origem, const QString& destino, const QByteArray& chave, qint64 tamanhoClaro)
{
    const QByteArray arquivo = lerTudo(origem);
    crypto_secretstream_xchacha20poly1305_state s;
    if (arquivo.size() < 32
        || crypto_secretstream_xchacha20poly1305_init_pull(&s,
               reinterpret_cast<const unsigned char*>(arquivo.constData()) + 8,
               reinterpret_cast<const unsigned char*>(chave.constData()))
            != 0)
        return false;
    QByteArray z;
    QByteArray aberto(kPedaco, Qt::Uninitialized);
    for (qsizetype pos = 32; pos < arquivo.size();) {
        // The cuts must fall where the writer made them, because each piece is authenticated as a
        // unit.
        const qsizetype n = qMin<qsizetype>(kPedaco + 17, arquivo.size() - pos);
        unsigned long long ta = 0;
        unsigned char tag = 0;
        // Pieces open only in the order they were sealed, as the state advances with each one; a
        // wrong key or an altered piece ends here with false.
        if (crypto_secretstream_xchacha20poly1305_pull(&s, reinterpret_cast<unsigned char*>(aberto.data()),
                &ta, &tag, reinterpret_cast<const unsigned char*>(arquivo.constData()) + pos, quint64(n),
                nullptr, 0)
            != 0)
            return false;
        z.append(aberto.constData(), qsizetype(ta));
        pos += n;
    }
    QByteArray dados(qsizetype(tamanhoClaro), Qt::Uninitialized);
    uLongf tam = uLongf(tamanhoClaro);
    if (uncompress(reinterpret_cast<Bytef*>(dados.data()), &tam,
            reinterpret_cast<const Bytef*>(z.constData()), uLong(z.size()))
        != Z_OK)
        return false;
    return gravarTudo(destino, dados);
}

// Reads every value of every row with sqlite3 alone.
inline qint64 varreduraNua(const QString& caminho)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(caminho.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    QStringList tabelas;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'",
        -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW)
        tabelas << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    qint64 bytes = 0;
    for (const QString& t : std::as_const(tabelas)) {
        const QByteArray sql = "SELECT * FROM \"" + t.toUtf8() + "\"";
        sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW)
            for (int i = 0; i < sqlite3_column_count(st); ++i) {
                // Asking for the blob makes SQLite load the value, overflow pages included.
                // Numbers are converted to text first, so the integer 8000 adds 4 bytes to the
                // total, and a NULL adds none.
                sqlite3_column_blob(st, i);
                bytes += sqlite3_column_bytes(st, i);
            }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return bytes;
}

// Wall-clock time of one run. Whatever `f` returns is dropped, so results must leave through its
// captures.
template <typename F> inline double segundos(F&& f)
{
    QElapsedTimer t;
    t.start();
    f();
    return double(t.nsecsElapsed()) / 1e9;
}

} // namespace BancoBackup
