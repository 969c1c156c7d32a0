#pragma once

// A page opened from the menu as the user meets it: the real main window at
// 1366x768, the menu's own slot run from inside a running event loop, timed
// until the new page has been painted on the screen and the page it replaced
// has been deleted (the main window deletes it once control is back in the
// event loop).
#include "Medida.h"

#include "shell/MainWindow.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFrame>
#include <QLayout>
#include <QPointer>
#include <QTimer>
#include <QtTest>

#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace PaginaNoMenu {

// The offscreen platform notes each window feature it lacks (size hints,
// raising, keyboard grabs) on every window shown; the figures are what a
// benchmark prints, and every other message still goes to stderr.
inline void calarAvisosDaPlataforma()
{
    qInstallMessageHandler([](QtMsgType tipo, const QMessageLogContext&, const QString& texto) {
        if (tipo != QtWarningMsg || !texto.startsWith(QLatin1String("This plugin does not support")))
            std::fprintf(stderr, "%s\n", qPrintable(texto));
    });
}

// The page the main window shows now.
inline QWidget* paginaAtual(MainWindow& janela)
{
    auto* area = janela.findChild<QFrame*>(QStringLiteral("areaConteudo"));
    QLayoutItem* item = area && area->layout() ? area->layout()->itemAt(0) : nullptr;
    return item ? item->widget() : nullptr;
}

// The main window at 1366x768, shown and painted, with its home panel.
inline std::unique_ptr<MainWindow> abrirJanela()
{
    auto janela = std::make_unique<MainWindow>();
    janela->setGeometry(0, 0, 1366, 768);
    janela->show();
    if (!QTest::qWaitForWindowExposed(janela.get()))
        std::fprintf(stderr, "a janela não apareceu\n");
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    janela->repaint();
    return janela;
}

namespace detalhe {

// Watches the paint events of one page and its children.
class Pintura : public QObject {
public:
    QPointer<QWidget> pagina;
    bool pintada = false;

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override
    {
        if (!pintada && evento->type() == QEvent::Paint && pagina && alvo->isWidgetType()
            && (alvo == pagina || pagina->isAncestorOf(static_cast<QWidget*>(alvo))))
            pintada = true;
        return false;
    }
};

} // namespace detalhe

// Runs `acao` from inside a running event loop and gives the milliseconds
// from its start until the widget that `alvo` names after it (or a child of
// it in its window) has been painted, the paint pass ended (the timer fires
// after it), and `pronto` holds; -1 when `alvo` names none or nothing paints.
inline double ateAPintura(
    const std::function<void()>& acao, const std::function<QWidget*()>& alvo,
    const std::function<bool()>& pronto = [] { return true; })
{
    detalhe::Pintura pintura;
    qApp->installEventFilter(&pintura);
    QEventLoop laco;
    QElapsedTimer relogio;
    double ms = -1;
    QTimer vigia;
    vigia.setInterval(0);
    QObject::connect(&vigia, &QTimer::timeout, &laco, [&] {
        if (pintura.pintada && pronto()) {
            ms = double(relogio.nsecsElapsed()) / 1e6;
            laco.quit();
        }
    });
    QTimer::singleShot(0, &laco, [&] {
        relogio.start();
        acao();
        pintura.pagina = alvo();
        if (!pintura.pagina) {
            laco.quit();
            return;
        }
        vigia.start();
    });
    QTimer::singleShot(60000, &laco, &QEventLoop::quit); // a widget that never paints
    laco.exec();
    qApp->removeEventFilter(&pintura);
    return ms;
}

// From a press on `combo` until its list has been painted, in ms (-1 when
// it never was); the list is closed again, untimed.
inline double abrirLista(QComboBox* combo)
{
    const double ms = ateAPintura(
        [combo] { QTest::mousePress(combo, Qt::LeftButton); }, [combo] { return combo->view()->viewport(); });
    combo->hidePopup();
    QTest::mouseRelease(combo, Qt::LeftButton);
    return ms;
}

// Runs the menu's slot `slot` (e.g. "abrirPacientes") inside an event loop
// and gives the milliseconds from the call until the new page is painted and
// the old one is gone (the main window deletes it once control is back in
// the event loop), or -1 when no new page came.
inline double trocar(MainWindow& janela, const char* slot)
{
    QPointer<QWidget> antiga = paginaAtual(janela);
    return ateAPintura([&] { QMetaObject::invokeMethod(&janela, slot, Qt::DirectConnection); },
        [&]() -> QWidget* {
            QWidget* nova = paginaAtual(janela);
            return nova == antiga ? nullptr : nova;
        },
        [&] { return !antiga; });
}

// The settings panel: a page that costs nothing to leave, from which a page's
// own opening time is taken.
inline const char* const kSemCusto = "mostrarConfiguracoes";

// `vezes` openings of the page of `slot`, each from the page of `vindoDe`
// (opened untimed, then `antes` run untimed).
inline Medida::Tempos medir(MainWindow& janela, int vezes, const char* slot, const char* vindoDe,
    const std::function<void()>& antes = {})
{
    std::vector<double> ms;
    for (int i = 0; i < vezes; ++i) {
        trocar(janela, vindoDe);
        if (antes)
            antes();
        ms.push_back(trocar(janela, slot));
    }
    return Medida::detalhe::resumir(ms);
}

// Leaving the page of `slot` for the weekly agenda, against the agenda's own
// opening plus 100 ms; one line, for a register of `pacientes`. `antes` runs
// before each opening of the page.
inline bool imprimirSaida(
    MainWindow& janela, int vezes, const char* slot, int pacientes, const std::function<void()>& antes = {})
{
    const Medida::Tempos propria = medir(janela, vezes, "abrirAgendaSemanal", kSemCusto);
    std::vector<double> ms;
    for (int i = 0; i < vezes; ++i) {
        trocar(janela, kSemCusto);
        if (antes)
            antes();
        trocar(janela, slot);
        ms.push_back(trocar(janela, "abrirAgendaSemanal"));
    }
    char figura[64];
    std::snprintf(figura, sizeof figura, "%6d pacientes: saída para a agenda semanal", pacientes);
    return Medida::imprimirComFolga(figura, Medida::detalhe::resumir(ms), propria, 100);
}

} // namespace PaginaNoMenu
