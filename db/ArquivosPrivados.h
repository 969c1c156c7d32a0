#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// Folders and files that hold patients' data are readable by their owner only:
// the database folder, the safety-copy folder, the database and every copy of
// it. Each function reports a failure in `erro` (when given) and never throws.
namespace ArquivosPrivados {

// Makes `pasta` exist (with any missing parents) as a folder of the owner only
// (0700); an existing folder is tightened to 0700. False when the folder does
// not exist afterwards or its permissions could not be set.
bool criarPasta(const QString& pasta, QString* erro = nullptr);

// Creates `arquivo` empty and owner-only (0600), so that whatever is written
// into it later is never readable by others, not even for a moment. False when
// the file exists already or cannot be created.
bool criarArquivo(const QString& arquivo, QString* erro = nullptr);

// Sets an existing file to owner-only (0600).
bool tornarPrivado(const QString& arquivo, QString* erro = nullptr);

// Writes `conteudo` as the whole of `arquivo`, owner-only (0600), byte for
// byte: into a temporary file beside it that replaces `arquivo` only once
// every byte is on disk, so a failure at any step leaves an earlier file of
// that name as it was. False with the system's error text in `erro`.
bool gravar(const QString& arquivo, const QByteArray& conteudo, QString* erro = nullptr);

// Forces the entries of folder `pasta` (the names created, replaced or
// removed in it) to disk: after `gravar` or a removal, what must outlive a
// crash or a power cut. False with the system's error text in `erro`.
bool sincronizarPasta(const QString& pasta, QString* erro = nullptr);

// What a name in a folder is, learnt without following a link and without
// opening it (a pipe or a device would hold the caller until something
// writes into it, which may be never).
enum class Entrada {
    Nenhuma, // nothing has the name
    Comum, // a regular file, under its own name
    Outra, // a link (even to a regular file), a pipe, a socket, a device or a folder
};
Entrada entrada(const QString& caminho);

// How `ler` ended.
enum class Leitura {
    Lido, // the whole file is in `conteudo`
    NaoComum, // the name is no regular file of its own (see Entrada::Outra): nothing was read
    Falhou, // a regular file that could not be read whole, or larger than the bound
};

// Reads the whole of `arquivo`, of at most `limite` bytes, when the name is
// a regular file of its own: it is opened without following a link and
// without blocking, and checked before a byte is read, so that a link never
// leads the read elsewhere and a pipe never holds it up. `erro` gets the
// reason for Falhou.
Leitura ler(const QString& arquivo, qint64 limite, QByteArray* conteudo, QString* erro = nullptr);

// A file written piece by piece, for what is too large to hold in memory:
// into an owner-only (0600) file beside `arquivo` (its name + ".parcial"),
// every write checked, which takes the name `arquivo` only at concluir,
// replacing an earlier file in one step. Until then nothing changes at
// `arquivo`, and a write that is abandoned (destroyed before concluir)
// removes its partial file. It is not forced to disk, so that finishing a
// large file never waits for the disk: it is for working files this process
// reads back itself (a download), not for what must outlive a crash.
class GravacaoEmPartes {
public:
    explicit GravacaoEmPartes(const QString& arquivo);
    ~GravacaoEmPartes();
    GravacaoEmPartes(const GravacaoEmPartes&) = delete;
    GravacaoEmPartes& operator=(const GravacaoEmPartes&) = delete;

    // Creates the partial file afresh (one an earlier run left goes first).
    bool abrir(QString* erro = nullptr);
    bool escrever(const QByteArray& pedaco, QString* erro = nullptr);
    bool concluir(QString* erro = nullptr);
    // Gives the write up now: the partial file goes.
    void descartar();

private:
    QString m_arquivo;
    QFile m_parcial;
    bool m_concluida = false;
};

} // namespace ArquivosPrivados
