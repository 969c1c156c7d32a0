// Where a file dialog opens: the place the screen proposes when it exists,
// else the home folder, with the proposed file name for a save (a dialog
// given a folder that does not exist would open in the program's working
// folder, with that folder's name typed in its file-name box).
#include "support/AmbienteTeste.h"

#include "ui/Caixa.h"

#include <QDir>
#include <QStandardPaths>

class TesteCaixa : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { Caixa::limpar(); }

    void pastaProposta_data()
    {
        // "~/" stands for the home folder, "~" for the home folder itself.
        QTest::addColumn<QString>("dialogo"); // "abrir", "abrir vários" or "salvar"
        QTest::addColumn<QString>("sugerido");
        QTest::addColumn<bool>("criarPasta");
        QTest::addColumn<QString>("proposto");
        QTest::newRow("salvar, pasta que existe")
            << "salvar"
            << "~/Documentos/recibos.csv" << true << "~/Documentos/recibos.csv";
        QTest::newRow("salvar, pasta que não existe")
            << "salvar"
            << "~/Documentos/recibos.csv" << false << "~/recibos.csv";
        QTest::newRow("salvar, só o nome") << "salvar"
                                           << "recibos.csv" << false << "~/recibos.csv";
        QTest::newRow("salvar, sem nada") << "salvar"
                                          << "" << false << "";
        QTest::newRow("abrir, pasta que existe") << "abrir"
                                                 << "~/Documentos" << true << "~/Documentos";
        QTest::newRow("abrir, pasta que não existe") << "abrir"
                                                     << "~/Documentos" << false << "~";
        QTest::newRow("abrir, arquivo que sumiu") << "abrir"
                                                  << "~/Documentos/certificado.pfx" << false << "~";
        QTest::newRow("abrir, só o nome") << "abrir"
                                          << "Documentos" << false << "~";
        QTest::newRow("abrir, sem nada") << "abrir"
                                         << "" << false << "";
        QTest::newRow("abrir vários, pasta que não existe") << "abrir vários"
                                                            << "~/Documentos" << false << "~";
    }
    void pastaProposta()
    {
        QFETCH(QString, dialogo);
        QFETCH(QString, sugerido);
        QFETCH(bool, criarPasta);
        QFETCH(QString, proposto);
        const QDir casa = QDir::home();
        const auto caminho = [&casa](const QString& texto) {
            if (texto == QLatin1String("~"))
                return casa.path();
            return texto.startsWith(QLatin1String("~/")) ? casa.filePath(texto.mid(2)) : texto;
        };
        const QString pasta = casa.filePath(QStringLiteral("Documentos"));
        QDir(pasta).removeRecursively();
        if (criarPasta)
            QVERIFY(casa.mkpath(QStringLiteral("Documentos")));

        const QString titulo = QStringLiteral("Arquivo");
        const QString filtro = QStringLiteral("Todos os arquivos (*)");
        if (dialogo == QLatin1String("salvar"))
            Caixa::arquivoParaSalvar(nullptr, titulo, caminho(sugerido), filtro);
        else if (dialogo == QLatin1String("abrir"))
            Caixa::arquivoParaAbrir(nullptr, titulo, caminho(sugerido), filtro);
        else
            Caixa::arquivosParaAbrir(nullptr, titulo, caminho(sugerido), filtro);
        const QList<Caixa::DialogoArquivo> vistos = Caixa::dialogosDeArquivo();
        QCOMPARE(vistos.size(), 1);
        QCOMPARE(vistos.first().caminho, caminho(proposto));
        // The folder the screen wanted is not made behind the user's back.
        QCOMPARE(QFileInfo::exists(pasta), criarPasta);
    }
};

ORVELA_TESTE_MAIN(TesteCaixa)
#include "tst_caixa.moc"
