#include "db/CopiaAntesDaAtualizacao.h"

#include "app/Relogio.h"
#include "db/ArquivosPrivados.h"
#include "db/DbLocal.h"
#include "db/EspacoEmDisco.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace DbLocal {
namespace {

const QString kPrefixoErro
    = QStringLiteral("Não foi possível fazer a cópia de segurança antes de atualizar o banco: ");

// Outside the names of finished copies, so a copy cut short is never taken for one.
QString caminhoTemporario()
{
    return pastaBackup() + QStringLiteral("/antes-da-atualizacao-em-andamento.tmp");
}

// A free final name: the second of the copy, then a counter when a copy of
// the same second exists (a restart within the second).
QString nomeLivre(const QString& pasta, int versao)
{
    const QString base = pasta
        + QStringLiteral("/antes-da-atualizacao-v%1-%2")
              .arg(versao)
              .arg(Relogio::agora().toString(QStringLiteral("yyyy-MM-dd-HHmmss")));
    QString nome = base + QStringLiteral(".db");
    for (int n = 2; QFileInfo::exists(nome); ++n)
        nome = base + QStringLiteral("-%1.db").arg(n);
    return QDir::cleanPath(nome);
}

// The copy must open, pass the check and carry the version of its source.
QString problemaDaCopia(const QString& caminho, int versao)
{
    const QString nome = QStringLiteral("conferencia_copia_atualizacao");
    QString problema;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nome);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        db.setDatabaseName(caminho);
        if (!db.open()) {
            problema = db.lastError().text();
        } else {
            QSqlQuery q(db);
            if (!q.exec(QStringLiteral("PRAGMA quick_check")) || !q.next())
                problema = q.lastError().text();
            else if (q.value(0).toString() != QLatin1String("ok"))
                problema = q.value(0).toString();
            else if (versaoEsquema(db) != versao)
                problema = QStringLiteral("a cópia não tem a versão do banco");
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(nome);
    return problema;
}

} // namespace

QString copiarAntesDaAtualizacao(QSqlDatabase& db, int versao, QString* erro)
{
    const auto falhar = [&](const QString& texto) {
        if (erro)
            *erro = texto;
        return QString();
    };
    const QString pasta = pastaBackup();
    if (!ArquivosPrivados::criarPasta(pasta) || !QFileInfo(pasta).isWritable()) {
        // On a full disk not even the folder can be made.
        if (EspacoEmDisco::cheio(pasta))
            return falhar(kPrefixoErro + EspacoEmDisco::aviso(pasta));
        return falhar(kPrefixoErro
            + QStringLiteral("a pasta \n%1\nnão existe ou não é gravável para este usuário (se ela foi "
                             "criada por um programa aberto com sudo, o dono é o root).")
                  .arg(QDir::toNativeSeparators(pasta)));
    }
    const QString temporario = caminhoTemporario();
    removerComDiarios(temporario);
    // Created empty and owner-only first, so the copy is never readable by
    // others, not even while it is being written.
    QString erroArquivo;
    if (!ArquivosPrivados::criarArquivo(temporario, &erroArquivo))
        return falhar(kPrefixoErro + EspacoEmDisco::textoDaFalha(pasta, erroArquivo));
    QSqlQuery q(db);
    q.prepare(QStringLiteral("VACUUM INTO ?"));
    q.addBindValue(temporario);
    if (!q.exec()) {
        const QString texto = EspacoEmDisco::textoDoErro(q.lastError(), pasta);
        removerComDiarios(temporario);
        return falhar(kPrefixoErro + texto);
    }
    const QString problema = problemaDaCopia(temporario, versaoEsquema(db));
    if (!problema.isEmpty()) {
        removerComDiarios(temporario);
        return falhar(kPrefixoErro + problema);
    }
    const QString copia = nomeLivre(pasta, versao);
    if (!QFile::rename(temporario, copia)) {
        removerComDiarios(temporario);
        return falhar(kPrefixoErro
            + QStringLiteral("a cópia não pôde receber o nome %1").arg(QDir::toNativeSeparators(copia)));
    }
    return copia;
}

void removerCopiaInterrompida()
{
    removerComDiarios(caminhoTemporario());
}

} // namespace DbLocal
