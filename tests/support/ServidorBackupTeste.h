#pragma once

#include "ServidorApiTeste.h"

#include <QDateTime>
#include <QJsonArray>
#include <QMap>

// The maker's backup service on loopback, for one practice: it keeps the key
// rings by number, the recovery record, the stored versions and a storage
// plan with its confirmation protocol, issues a token to a matching proof,
// and checks an upload's "X-Backup-Sha256" and Content-Length itself. The
// badge is granted. A test can put an answer of its own (status, body, delay,
// silence) in front of the next requests of a route with roteirizar.
class ServidorBackupTeste : public ServidorApiTeste {
public:
    static const QString kChaveiro; // "/v1/backup/chaveiro"
    static const QString kVersoes; // "/v1/backup/versoes"
    static const QString kParametros; // "/v1/backup/recuperacao/parametros"
    static const QString kRecuperacao; // "/v1/backup/recuperacao"
    static const QString kPlano; // "/v1/backup/plano"

    struct Versao {
        int id = 0;
        int chaveiro = 0; // the X-Backup-Chaveiro-Versao it came with (0: none)
        QByteArray corpo;
        QDateTime criadoEm = QDateTime::currentDateTimeUtc();
    };

    explicit ServidorBackupTeste(QObject* pai = nullptr);

    // Listens, points the program at this server and sets up the routes.
    bool ligar();

    // The practice this server knows and the token its calls must carry.
    QString idSistema = QStringLiteral("ABCD12345678");
    QString token = QStringLiteral("tok-teste");
    // What a recovery with a matching proof hands out; it then replaces `token`.
    QString tokenRecuperado = QStringLiteral("tok-recuperado");
    QString nomeConsultorio = QStringLiteral("Consultório Ana Souza");

    QMap<int, QJsonObject> chaveiros; // by number
    QJsonObject recuperacao; // the latest recovery record
    QList<Versao> versoes;
    QString plano = QStringLiteral("basico");
    QMap<QString, int> limitesDePlano { { QStringLiteral("basico"), 3 }, { QStringLiteral("mais"), 10 },
        { QStringLiteral("antigo"), 30 } };
    QStringList planosIndisponiveis { QStringLiteral("antigo") };
    // Names and retention (days) of the plans, as the plan document shows them.
    QMap<QString, QPair<QString, int>> descricaoDePlano { { QStringLiteral("basico"), { QStringLiteral("Básico"), 7 } },
        { QStringLiteral("mais"), { QStringLiteral("Mais"), 30 } } };

    int versaoAtual() const { return chaveiros.isEmpty() ? 0 : chaveiros.lastKey(); }

    // The next requests of `metodo` `caminho` get these answers, in order,
    // before the service's own handling resumes.
    void roteirizar(const QByteArray& metodo, const QString& caminho, const QList<Resposta>& rs);

private:
    Resposta tratar(const QByteArray& metodo, const QString& caminho, const Pedido& p,
        const std::function<Resposta(const Pedido&)>& servico);
    bool autorizado(const Pedido& p) const;
    Resposta porChaveiro(const Pedido& p);
    Resposta enviarChaveiro(const Pedido& p);
    Resposta receberVersao(const Pedido& p);
    Resposta listar() const;
    Resposta baixar(const Pedido& p) const;
    QJsonObject documentoDoPlano() const;
    Resposta parametros(const Pedido& p) const;
    Resposta recuperar(const Pedido& p);
    Resposta trocarPlano(const Pedido& p);

    QHash<QString, QList<Resposta>> m_roteiro;
};
