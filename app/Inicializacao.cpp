#include "app/Inicializacao.h"

#include "app/InstanciaUnica.h"
#include "app/Memoria.h"
#include "app/ServicosInicio.h"
#include "backup/CopiaDeTrabalho.h"
#include "db/DbLocal.h"
#include "db/Restauracao.h"
#include "records/Documentos.h"
#include "shell/MainWindow.h"
#include "ui/Caixa.h"

#include <QApplication>
#include <QFileInfo>
#include <QFontDatabase>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

// The resources live in the program's static library: nothing references
// their object, so they are registered by hand (from the global namespace,
// as the registration function requires).
static void registrarRecursos()
{
    Q_INIT_RESOURCE(orvela);
}

namespace Inicializacao {
namespace {

void carregarFonteEmoji()
{
    const QString caminho
        = QCoreApplication::applicationDirPath() + QStringLiteral("/fonts/NotoColorEmoji.ttf");
    if (QFileInfo::exists(caminho) && QFontDatabase::addApplicationFont(caminho) < 0)
        qWarning().noquote() << "Não foi possível carregar a fonte de emoji:" << caminho;
}

// The toolkit's own texts (standard buttons, dialogs) in Portuguese: a
// catalogue shipped beside the program wins over the installed one.
void instalarTraducaoQt(QTranslator& tradutor, const QLocale& local)
{
    const QStringList pastas = { QCoreApplication::applicationDirPath() + QStringLiteral("/translations"),
        QLibraryInfo::path(QLibraryInfo::TranslationsPath) };
    for (const QString& pasta : pastas)
        for (const QString& nome : { QStringLiteral("qt"), QStringLiteral("qtbase") })
            if (tradutor.load(local, nome, QStringLiteral("_"), pasta)) {
                QCoreApplication::installTranslator(&tradutor);
                return;
            }
}

bool pediuEspera(const QStringList& argumentos)
{
    return argumentos.contains(QStringLiteral("--reiniciando"), Qt::CaseSensitive);
}

} // namespace

int executar(int argc, char** argv)
{
    Memoria::configurar();
    QApplication app(argc, argv);
    registrarRecursos();
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/images/app_icon.png")));
    QApplication::setStyle(QStringLiteral("Fusion"));
    carregarFonteEmoji();

    const QLocale brasil(QLocale::Portuguese, QLocale::Brazil);
    QLocale::setDefault(brasil);
    QTranslator traducaoQt;
    instalarTraducaoQt(traducaoQt, brasil);

    QString erro;
    switch (InstanciaUnica::garantir(pediuEspera(QCoreApplication::arguments()), &erro)) {
    case InstanciaUnica::Resultado::Obtida:
        break;
    case InstanciaUnica::Resultado::OutraCopia:
        Caixa::informacao(nullptr, QStringLiteral("Orvela"),
            QStringLiteral("O Orvela já está aberto neste computador.\n\nUse a janela que já está "
                           "aberta (se não estiver à vista, procure-a na barra de tarefas)."));
        return 0;
    case InstanciaUnica::Resultado::SemTrava:
        Caixa::critico(nullptr, QStringLiteral("Orvela"), erro);
        return 1;
    }

    Documentos::limparPastaTemporaria();
    // Holding the data folder, no send of this practice can be under way:
    // a plain copy of it left by one that was cut short goes now, not at the
    // next send, which may never come.
    BackupNuvem::removerCopiaDeixada();

    QString mensagemRestauracao;
    const bool restaurado = DbLocal::aplicarRestauracaoPendente(&mensagemRestauracao);
    if (!restaurado && !mensagemRestauracao.isEmpty())
        Caixa::aviso(nullptr, QStringLiteral("Restauração do backup"), mensagemRestauracao);

    QString erroBanco;
    if (!DbLocal::abrir(&erroBanco)) {
        Caixa::critico(nullptr, QStringLiteral("Erro ao abrir banco de dados"),
            QStringLiteral("Não foi possível abrir/criar o banco de dados:\n") + erroBanco);
        return 1;
    }

    if (!ServicosInicio::executar(restaurado, mensagemRestauracao))
        return 0;

    MainWindow janela;
    janela.show();
    InstanciaUnica::escutar(&janela);
    return app.exec();
}

} // namespace Inicializacao
