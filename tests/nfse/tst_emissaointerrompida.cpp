// A practice's months of notes issued by a process that is killed at random
// moments (in the middle of a request, right after the service took a note,
// between the database writes) while the national service now and then
// loses an answer or fails a look-up; then issued once more to the end. The
// service holds exactly one note per patient and month, and each is the
// emitted note on record here.
#include "support/AmbienteTeste.h"
#include "support/BancoTeste.h"
#include "support/NotasMesTeste.h"
#include "support/SefinTeste.h"
#include "support/ServicoSefinTeste.h"

#include "app/Preferencias.h"

#include <QJsonArray>
#include <QProcess>
#include <QRandomGenerator>
#include <QSettings>

using Resposta = ServidorHttpTeste::Resposta;

namespace {

// Killed runs: enough to land in every step of a note many times over, few
// enough to keep the run to seconds.
constexpr int kRodadas = 40;
constexpr int kPacientes = 15;

// The n-th valid CPF of the fixture.
QString cpf(int n)
{
    QString d = QStringLiteral("%1").arg(100000000 + n * 7919, 9, 10, QLatin1Char('0'));
    for (int tamanho = 9; tamanho <= 10; ++tamanho) {
        int soma = 0;
        for (int i = 0; i < tamanho; ++i)
            soma += d.at(i).digitValue() * (tamanho + 1 - i);
        d += QString::number(soma * 10 % 11 % 10);
    }
    return d;
}

} // namespace

class TesteEmissaoInterrompida : public QObject {
    Q_OBJECT

    ServidorHttpTeste servidor_;
    QString arquivoA1_;
    QStringList meses_;
    int mortes_ = 0;

    QStringList argumentos() const
    {
        return QStringList { arquivoA1_, SefinTeste::senhaCertificado() } + meses_;
    }

private Q_SLOTS:
    void initTestCase()
    {
        std::shared_ptr<NfseCore::Certificado> certificado;
        QString erro;
        QVERIFY2(SefinTeste::iniciar(servidor_, &certificado, &erro), qPrintable(erro));
        arquivoA1_ = SefinTeste::arquivoCertificado();
        QVERIFY(!arquivoA1_.isEmpty());
        Preferencias::loja().sync();
        // Two months already over, whatever today is.
        const QDate hoje = QDate::currentDate();
        for (int m = 2; m >= 1; --m)
            meses_ << hoje.addMonths(-m).toString(QStringLiteral("yyyy-MM"));
    }

    void cleanupTestCase() { qInfo("mortes: %d", mortes_); }

    void mortesAoAcaso()
    {
        QVERIFY(SefinTeste::recomecar(servidor_));
        QSet<QString> esperadas;
        QHash<QPair<QString, QString>, int> pacienteDe;
        for (int i = 1; i <= kPacientes; ++i) {
            const int id = NotasMesTeste::paciente(
                QStringLiteral("Paciente %1").arg(i, 2, 10, QLatin1Char('0')), cpf(i));
            for (const QString& mes : meses_) {
                NotasMesTeste::sessao(id, mes + QStringLiteral("-05"));
                NotasMesTeste::sessao(id, mes + QStringLiteral("-12"));
                pacienteDe.insert({ cpf(i), mes }, id);
            }
        }

        const quint32 semente = QRandomGenerator::global()->generate();
        QRandomGenerator sorte(semente);
        ServicoSefinTeste servico(servidor_);
        QProcess* processo = nullptr;
        int pedidos = 0;
        int matarNoPedido = -1;
        bool falhas = true;
        servico.desviar([&](const ServicoSefinTeste::Pedido& p, const ServicoSefinTeste::Nota* nota,
                            const Resposta& normal) {
            if (++pedidos == matarNoPedido && processo && processo->state() != QProcess::NotRunning) {
                processo->kill();
                ++mortes_;
                return Resposta::nenhuma();
            }
            if (!falhas)
                return normal;
            // A note taken whose answer is lost, or that is answered as
            // refused (it goes out again and meets a 409), and look-ups
            // without a usable answer.
            const quint32 dado = sorte.bounded(8);
            if (p.metodo == "POST" && nota && dado < 2)
                return Resposta::texto(503, "");
            if (p.metodo == "POST" && nota && dado < 4)
                return Resposta::json(500,
                    QJsonObject {
                        { QStringLiteral("erros"), QJsonArray { QStringLiteral("E0300 falha") } } });
            if (p.metodo == "GET" && dado < 3)
                return Resposta::texto(503, "");
            return normal;
        });
        // No patient and month ever has a second note at the service.
        const auto umaPorPacienteEMes = [&servico]() {
            QHash<QPair<QString, QString>, int> notas;
            for (const ServicoSefinTeste::Nota& n : servico.aceitas())
                if (++notas[{ n.tomador, n.competencia }] > 1)
                    return n.tomador + QLatin1Char(' ') + n.competencia;
            return QString();
        };

        for (int i = 0; i < kRodadas; ++i) {
            const QString rodada = QStringLiteral("semente %1, rodada %2").arg(semente).arg(i);
            QProcess p;
            processo = &p;
            QByteArray visto;
            p.start(QStringLiteral(AJUDANTE_EMISSAO), argumentos());
            QVERIFY2(QTest::qWaitFor(
                         [&] {
                             visto += p.readAllStandardOutput();
                             return visto.contains("pronto") || p.state() == QProcess::NotRunning;
                         },
                         30000),
                qPrintable(rodada));
            // Half the runs die in the middle of one of their next requests,
            // the others at a moment of their own.
            if (i % 2 == 0) {
                matarNoPedido = pedidos + 1 + int(sorte.bounded(8));
            } else {
                QTest::qWait(int(sorte.bounded(250)));
                if (p.state() != QProcess::NotRunning) {
                    p.kill();
                    ++mortes_;
                }
            }
            QVERIFY2(QTest::qWaitFor([&p] { return p.state() == QProcess::NotRunning; }, 120000),
                qPrintable(rodada));
            processo = nullptr;
            matarNoPedido = -1;
            const QString repetida = umaPorPacienteEMes();
            QVERIFY2(repetida.isEmpty(), qPrintable(rodada + QStringLiteral(": duas notas de ") + repetida));
        }

        // The professional issues the months once more, the service sound.
        falhas = false;
        QProcess p;
        p.start(QStringLiteral(AJUDANTE_EMISSAO), argumentos());
        QVERIFY(QTest::qWaitFor([&p] { return p.state() == QProcess::NotRunning; }, 120000));
        const QString saida = QString::fromUtf8(p.readAllStandardOutput());
        QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0,
            qPrintable(saida + QString::fromUtf8(p.readAllStandardError())));
        for (const QString& mes : meses_)
            QVERIFY2(saida.contains(QStringLiteral("terminou %1 %2 0").arg(mes).arg(kPacientes)),
                qPrintable(saida));

        const QString semente_ = QStringLiteral("semente %1").arg(semente);
        QVERIFY2(umaPorPacienteEMes().isEmpty(), qPrintable(semente_));
        QCOMPARE(servico.aceitas().size(), kPacientes * meses_.size());
        for (const ServicoSefinTeste::Nota& n : servico.aceitas()) {
            const int id = pacienteDe.value({ n.tomador, n.competencia });
            QVERIFY2(id > 0,
                qPrintable(semente_ + QStringLiteral(": ") + n.tomador + QLatin1Char(' ') + n.competencia));
            const QString onde = QStringLiteral(
                "FROM nfse_notas WHERE id_paciente = ? AND competencia = ? AND situacao = 'emitida'");
            QCOMPARE(
                BancoTeste::valor(QStringLiteral("SELECT COUNT(*) ") + onde, { id, n.competencia }).toInt(),
                1);
            QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT chave_acesso ") + onde, { id, n.competencia })
                         .toString(),
                n.chave);
        }
    }
};

ORVELA_TESTE_MAIN(TesteEmissaoInterrompida)
#include "tst_emissaointerrompida.moc"
