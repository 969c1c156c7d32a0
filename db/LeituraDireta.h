#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QVarLengthArray>

class QSqlDatabase;
struct sqlite3;
struct sqlite3_stmt;

namespace DbLocal {

namespace detalhe {
struct LeituraGuardada;
}

// SQLite's own handle of the default connection, or of `db`; null when there
// is none.
sqlite3* conexaoSqlite();
sqlite3* conexaoSqlite(const QSqlDatabase& db);

// A read statement run through SQLite's own interface on the default
// connection. QtSql turns every column of every row into a QVariant holding
// UTF-16 text before the caller sees it; the readers of the passes that run
// every minute and go through thousands of rows (the agenda of a period, the
// confirmation states of a window, the phone copy's own reads) read the
// stored UTF-8 directly instead. Same connection, so the same transaction,
// busy timeout and pragmas apply. Each text is prepared once per connection
// and kept for the next read of it (these readers run every minute).
class LeituraDireta {
public:
    // Prepares `sql` (UTF-8 with positional "?" parameters), or takes it as
    // kept from an earlier read. A statement that does not prepare yields no
    // rows and says why in `erro`.
    explicit LeituraDireta(const QByteArray& sql);
    ~LeituraDireta();
    LeituraDireta(const LeituraDireta&) = delete;
    LeituraDireta& operator=(const LeituraDireta&) = delete;

    // Binds the next positional parameter.
    LeituraDireta& ligar(const QString& texto);
    LeituraDireta& ligar(qint64 numero);

    // Steps to the next row; false at the end or on a failure (see `erro`).
    bool proxima();
    // Whether every step so far went well (a finished read included).
    bool ok() const { return m_erro.isEmpty(); }
    QString erro() const { return m_erro; }

    // The columns of the current row in SQLite's own conversions: NULL
    // reads as 0 and as a null string.
    int inteiro(int coluna) const;
    qint64 inteiroLongo(int coluna) const;
    double real(int coluna) const;
    QString texto(int coluna) const;
    // The stored UTF-8 bytes of a column, valid until the next step; empty
    // for NULL.
    QByteArrayView bytes(int coluna) const;

private:
    void falhou(const char* etapa);

    // The last short text read from a column: dates, times and services
    // repeat from row to row, and a repeat is handed out without building
    // the string again.
    struct UltimoTexto {
        char bytes[16];
        int tamanho = -1; // -1: nothing kept
        QString texto;
    };
    mutable QVarLengthArray<UltimoTexto, 16> m_ultimos;

    detalhe::LeituraGuardada* m_guardado = nullptr; // the kept statement, null for one of its own
    sqlite3_stmt* m_comando = nullptr;
    int m_parametro = 0;
    QString m_erro;
};

} // namespace DbLocal
