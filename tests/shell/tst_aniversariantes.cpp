// The birthday box: reading stored birth dates, the birthdays inside a window,
// the previous opening kept in the settings store and the lines the box shows.
#include "support/AmbienteTeste.h"
#include "support/BancoTeste.h"

#include "app/Preferencias.h"
#include "app/Relogio.h"
#include "db/DbLocal.h"
#include "shell/AniversariantesDados.h"
#include "shell/AniversariantesPainel.h"
#include "ui/Caixa.h"
#include "ui/RotuloNome.h"

#include <QApplication>
#include <QLabel>
#include <QRegularExpression>
#include <QSettings>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Both keys sit under the group "aniversarios", which init() removes as a whole. The first holds
// the day of the latest opening, the second the opening before that, which is where the past group
// starts.
const QString kDiaVisto = QStringLiteral("aniversarios/dia_visto");
const QString kAberturaAnterior = QStringLiteral("aniversarios/abertura_anterior");

// "name|birth date|status"; a missing status is "Ativo", "NULL" stores NULL.
void gravarPacientes(const QStringList& pacientes)
{
    for (const QString& p : pacientes) {
        const QStringList c = p.split(QLatin1Char('|'));
        // A missing third part and an empty one differ: "Ana|1990-03-15" is stored as "Ativo",
        // while "Bia|1990-03-15|" splits into three parts and stores an empty status.
        const QString estado = c.value(2, QStringLiteral("Ativo"));
        // The typed but null QVariant is bound as SQL NULL, which an empty string would not be.
        // The names and dates are bound too, so quotes or markup in them need no escaping.
        QVERIFY(BancoTeste::executar(
            QStringLiteral("INSERT INTO meus_pacientes (nome, data_nascimento, estado) VALUES (?,?,?)"),
            { c.at(0), c.value(1),
                estado == QLatin1String("NULL") ? QVariant(QMetaType(QMetaType::QString))
                                                : QVariant(estado) }));
    }
}

// One line for each entry, such as "15/03/2025 Ana 35". The date is the birthday inside the
// window, not the birth date, so a wrong year shows up as well as a wrong age. The order is kept
// for the comparison.
QStringList descrever(const QList<AniversariantesDados::Aniversariante>& lista)
{
    QStringList s;
    for (const AniversariantesDados::Aniversariante& a : lista)
        s << QStringLiteral("%1 %2 %3")
                 .arg(a.data.toString(QStringLiteral("dd/MM/yyyy")), a.nome)
                 .arg(a.idade);
    return s;
}

RotuloNome* entradas(AniversariantesPainel& painel)
{
    // A widget given up with deleteLater() can still be found until its deletion is delivered, and
    // no event loop runs between a refresh and this search. Delivering the deletions first keeps
    // findChild() from returning an outdated list.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return painel.findChild<RotuloNome*>(QStringLiteral("entradasAniversarios"));
}

// The entries of the box as they read, in the order shown.
QStringList linhas(AniversariantesPainel& painel)
{
    QStringList textos;
    // A panel with nothing to show may have no such widget; that reads as an empty list.
    if (RotuloNome* e = entradas(painel))
        for (qsizetype i = 0; i < e->quantidade(); ++i)
            textos << e->texto(i);
    return textos;
}

// The lines of one group (by its prefix) as their "dd/MM" days.
QStringList diasDoGrupo(AniversariantesPainel& painel, const QString& prefixo)
{
    // Takes the day standing right before the age: "⏪ Passou: Dia 03-12 — qua. 12/03 (35 anos)"
    // gives "12/03". The "03-12" in the name has a hyphen and can't match.
    static const QRegularExpression dia(QStringLiteral("(\\d\\d/\\d\\d) \\("));
    QStringList dias;
    for (const QString& texto : linhas(painel))
        if (texto.startsWith(prefixo))
            dias << dia.match(texto).captured(1);
    return dias;
}

// A shown page the panel is placed in, as wide as the home panel's.
struct Pagina {
    QWidget janela;
    // Owned by `janela` through Qt's parent link, so it lives as long as the struct and must not
    // be deleted by hand.
    AniversariantesPainel* painel = nullptr;
    Pagina()
    {
        auto* layout = new QVBoxLayout(&janela);
        painel = new AniversariantesPainel(&janela);
        layout->addWidget(painel);
        // Takes up the spare height, so the panel isn't stretched to fill the page.
        layout->addStretch();
        janela.resize(900, 600);
        janela.show();
        // Delivers what showing and laying out have posted, since the tests read the panel without
        // running an event loop.
        QCoreApplication::sendPostedEvents();
    }
};

// Whether any window of the program is on the screen.
bool algumaJanela()
{
    // Qt lists hidden top-level widgets here too, so being in the list isn't enough and visibility
    // has to be asked.
    const QWidgetList janelas = QApplication::topLevelWidgets();
    return std::any_of(janelas.cbegin(), janelas.cend(), [](QWidget* w) { return w->isVisible(); });
}

// One patient born in 1990 on every day from 20 February to 31 March, named
// after the day ("Dia 03-13"), so a group's days show which window it took.
void gravarUmPorDia()
{
    // Both ends are included, which makes 40 patients: 9 in February, as 1990 is no leap year, and
    // 31 in March. They reach well past the windows tested around 13 March 2025, so a window that
    // is too wide shows extra days.
    QStringList pacientes;
    for (QDate d(1990, 2, 20); d <= QDate(1990, 3, 31); d = d.addDays(1))
        pacientes
            << QStringLiteral("Dia %1|%2").arg(d.toString(QStringLiteral("MM-dd")), d.toString(Qt::ISODate));
    gravarPacientes(pacientes);
}

// Pins the program's clock until cleanup() releases it. A test calls it before building the panel,
// because the constructor already reads the day, and again to move to a later day.
void fixarHoje(const QDate& hoje)
{
    Relogio::fixar(QDateTime(hoje, QTime(10, 0)));
}

} // namespace

// The date functions are tested on their own first, then the query over a window, then the panel.
// The panel tests share one order: store patients and any earlier opening, pin the day, build the
// panel, read its lines back as text. Building it does the first refresh, so anything set later
// needs a call to atualizar().
class TesteAniversariantes : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        QString erro;
        QVERIFY2(DbLocal::abrir(&erro), qPrintable(erro));
        Caixa::limpar();
        // Removing the group takes both keys with it, so a test starts as if the box had never
        // been opened unless it writes them itself.
        Preferencias::loja().remove(QStringLiteral("aniversarios"));
    }
    void cleanup()
    {
        // A pinned day left behind would carry over into the next test.
        Relogio::liberar();
        // Checked after every test: nothing in the birthday box, not even a failed read, may open
        // a message box.
        QVERIFY(Caixa::mostradas().isEmpty());
        AmbienteTeste::limparDados();
    }

    void lerDataNascimento_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QDate>("esperada");
        QTest::newRow("iso") << "1990-03-15" << QDate(1990, 3, 15);
        QTest::newRow("brazilian") << "15/03/1990" << QDate(1990, 3, 15);
        // Text after a complete date is ignored, in either form.
        QTest::newRow("iso with a time after it") << "1990-03-15T08:30:00" << QDate(1990, 3, 15);
        QTest::newRow("brazilian with text after it") << "15/03/1990 (aprox.)" << QDate(1990, 3, 15);
        QTest::newRow("blanks around") << "  1990-03-15  " << QDate(1990, 3, 15);
        QTest::newRow("month 13, day 45") << "2000-13-45" << QDate();
        // A day that doesn't exist gives an invalid date; it isn't carried over into 3 March.
        QTest::newRow("31 February") << "31/02/1990" << QDate();
        QTest::newRow("29 February of a common year") << "2001-02-29" << QDate();
        QTest::newRow("text") << "não sei" << QDate();
        QTest::newRow("empty") << "" << QDate();
        QTest::newRow("year only") << "1990" << QDate();
    }
    void lerDataNascimento()
    {
        QFETCH(QString, texto);
        QFETCH(QDate, esperada);
        QCOMPARE(AniversariantesDados::lerDataNascimento(texto), esperada);
    }

    void aniversarioNoAno_data()
    {
        QTest::addColumn<QDate>("nascimento");
        QTest::addColumn<int>("ano");
        QTest::addColumn<QDate>("esperado");
        // Someone born on 29 February has the birthday on 28 February in common years and on the
        // 29th in leap years.
        QTest::newRow("29 Feb in a common year") << QDate(2000, 2, 29) << 2025 << QDate(2025, 2, 28);
        QTest::newRow("29 Feb in a leap year") << QDate(2000, 2, 29) << 2028 << QDate(2028, 2, 29);
        // 2100 divides by 4 but, being a century not divisible by 400, is a common year.
        QTest::newRow("29 Feb in 2100, not leap") << QDate(2000, 2, 29) << 2100 << QDate(2100, 2, 28);
        // Guards the opposite mistake: a birth on the 28th must not move to the 29th in a leap
        // year.
        QTest::newRow("28 Feb") << QDate(1999, 2, 28) << 2028 << QDate(2028, 2, 28);
        QTest::newRow("31 December") << QDate(1980, 12, 31) << 2025 << QDate(2025, 12, 31);
        QTest::newRow("invalid birth date") << QDate() << 2025 << QDate();
    }
    void aniversarioNoAno()
    {
        QFETCH(QDate, nascimento);
        QFETCH(int, ano);
        QFETCH(QDate, esperado);
        QCOMPARE(AniversariantesDados::aniversarioNoAno(nascimento, ano), esperado);
    }

    void aniversariantesNaJanela_data()
    {
        QTest::addColumn<QStringList>("pacientes");
        QTest::addColumn<QDate>("de");
        QTest::addColumn<QDate>("ate");
        QTest::addColumn<QStringList>("esperado");

        const QStringList bissexto = { "Bia|2000-02-29" };
        // The birthday must come once, on the 28th, and not again on 1 March. The age is the
        // difference of the years, 2025 - 2000 = 25.
        QTest::newRow("29 Feb on 28 Feb of a common year")
            << bissexto << QDate(2025, 2, 28) << QDate(2025, 3, 1) << QStringList { "28/02/2025 Bia 25" };
        // Both days are inside the window, so an entry on the 28th would show up here as a wrong
        // or second line.
        QTest::newRow("29 Feb of a leap year, not the 28th")
            << bissexto << QDate(2028, 2, 28) << QDate(2028, 2, 29) << QStringList { "29/02/2028 Bia 28" };
        // The status is compared exactly: "ativo " differs from "Ativo" in its capital and its
        // trailing blank, and is left out.
        QTest::newRow("status: only empty, NULL or Ativo")
            << QStringList { "Ana|1990-03-15|Ativo", "Bia|1990-03-15|", "Caio|1990-03-15|NULL",
                   "Davi|1990-03-15|Inativo", "Eva|1990-03-15|Alta", "Fábio|1990-03-15|Desistência",
                   "Gil|1990-03-15|ativo " }
            << QDate(2025, 3, 15) << QDate(2025, 3, 15)
            << QStringList { "15/03/2025 Ana 35", "15/03/2025 Bia 35", "15/03/2025 Caio 35" };
        QTest::newRow("both stored forms and a longer text")
            << QStringList { "Ana|1990-03-15", "Bia|15/03/1991", "Caio|1992-03-15 00:00:00" }
            << QDate(2025, 3, 15) << QDate(2025, 3, 15)
            << QStringList { "15/03/2025 Ana 35", "15/03/2025 Bia 34", "15/03/2025 Caio 33" };
        // The day of birth itself would be age 0 and isn't listed; a birth after the window has no
        // birthday in it yet.
        QTest::newRow("born that day, or later: never")
            << QStringList { "Nenê|2025-03-15", "Futuro|2030-03-15", "Longe|9999-03-15" } << QDate(2025, 3, 1)
            << QDate(2025, 3, 31) << QStringList();
        // The window is the whole of 2025, so these entries can't be missing merely for falling
        // outside it.
        QTest::newRow("odd birth dates are skipped") << QStringList {
            "A|2000-13-45", "B|31/02/1990", "C|texto", "D|", "E|   ", "F|99/99/9999", "G|0000-00-00"
        } << QDate(2025, 1, 1) << QDate(2025, 12, 31) << QStringList();
        // The year has to be worked out for each birthday: 30/12 belongs to 2025 (35 years) and
        // 02/01 to 2026 (36). December comes first because the order follows the full date, not
        // the month. 5 January is one day past the end.
        QTest::newRow("across the new year, with the age of each year")
            << QStringList { "Jan|1990-01-02", "Dez|1990-12-30", "Fora|1990-01-05" } << QDate(2025, 12, 28)
            << QDate(2026, 1, 4) << QStringList { "30/12/2025 Dez 35", "02/01/2026 Jan 36" };
        // Stored as Bruno, Ana, Carla, so neither the order of insertion nor the name alone gives
        // the expected list.
        QTest::newRow("by day, then by name")
            << QStringList { "Bruno|1990-03-15", "Ana|1985-03-15", "Carla|1980-03-14" } << QDate(2025, 3, 14)
            << QDate(2025, 3, 15)
            << QStringList { "14/03/2025 Carla 45", "15/03/2025 Ana 40", "15/03/2025 Bruno 35" };
        QTest::newRow("names with their blanks simplified")
            << QStringList { "  Ana \t  Maria  |1990-03-15" } << QDate(2025, 3, 15) << QDate(2025, 3, 15)
            << QStringList { "15/03/2025 Ana Maria 35" };
        // A window ending before it starts is empty; its ends are not exchanged.
        QTest::newRow("reversed window")
            << QStringList { "Ana|1990-03-15" } << QDate(2025, 3, 16) << QDate(2025, 3, 14) << QStringList();
        QTest::newRow("invalid window")
            << QStringList { "Ana|1990-03-15" } << QDate() << QDate(2025, 3, 14) << QStringList();
    }
    void aniversariantesNaJanela()
    {
        QFETCH(QStringList, pacientes);
        QFETCH(QDate, de);
        QFETCH(QDate, ate);
        QFETCH(QStringList, esperado);
        // Relies on cleanup() having cleared the data of the row before, since the query reads the
        // whole table.
        gravarPacientes(pacientes);
        QCOMPARE(descrever(AniversariantesDados::aniversariantes(de, ate)), esperado);
    }

    // The past group covers the days since the previous opening (at most a
    // week); the two keys change only on the first refresh of a new day.
    void aberturas_data()
    {
        // QVariant rather than QString, so that a row can leave a key out or store something that
        // isn't text.
        QTest::addColumn<QVariant>("diaVisto"); // invalid: key absent
        QTest::addColumn<QVariant>("anterior");
        QTest::addColumn<QStringList>("passados");
        QTest::addColumn<QString>("diaVistoDepois");
        QTest::addColumn<QString>("anteriorDepois");

        const QVariant nada;
        // An empty text in the last column also stands for an absent key, as both read back as "".
        QTest::newRow("first opening ever") << nada << nada << QStringList() << "2025-03-13"
                                            << "";
        // The days shown lie strictly between the previous opening and today; between the 12th and
        // the 13th there are none. The old "2025-03-11" is replaced by the 12th.
        QTest::newRow("last opening yesterday")
            << QVariant("2025-03-12") << QVariant("2025-03-11") << QStringList() << "2025-03-13"
            << "2025-03-12";
        QTest::newRow("last opening on the 10th")
            << QVariant("2025-03-10") << nada << QStringList { "11/03", "12/03" } << "2025-03-13"
            << "2025-03-10";
        // The limit of a week applies to what is shown, 6 to 12 March, not to the key, which keeps
        // the real day of 21 February.
        QTest::newRow("last opening 20 days ago: the week before today")
            << QVariant("2025-02-21") << nada
            << QStringList { "06/03", "07/03", "08/03", "09/03", "10/03", "11/03", "12/03" } << "2025-03-13"
            << "2025-02-21";
        // The day is already recorded, so this is not a new opening: the 10th stays as the
        // previous one. Moving the keys again would put today there and empty the past group.
        QTest::newRow("already opened today") << QVariant("2025-03-13") << QVariant("2025-03-10")
                                              << QStringList { "11/03", "12/03" } << "2025-03-13"
                                              << "2025-03-10";
        // The unreadable value isn't passed on, and the older "2025-03-01" isn't used in its
        // place: the previous opening ends up empty.
        QTest::newRow("garbage last opening counts as none")
            << QVariant("lixo") << QVariant("2025-03-01") << QStringList() << "2025-03-13"
            << "";
        // Two elements are needed, because QVariant turns a list of one string into that string.
        QTest::newRow("a last opening that is not a text")
            << QVariant(QStringList { "2025-03-10", "x" }) << nada << QStringList() << "2025-03-13"
            << "";
        // Nothing is written on a day already recorded, so the unreadable text stays in the key
        // and merely yields no past group.
        QTest::newRow("garbage previous opening of today")
            << QVariant("2025-03-13") << QVariant("13/03/2025") << QStringList() << "2025-03-13"
            << "13/03/2025";
        // The later day moves on like any other, leaving a window that ends before it starts,
        // hence no past days. The day seen goes back to the 13th.
        QTest::newRow("last opening after today (clock set back)")
            << QVariant("2025-03-20") << nada << QStringList() << "2025-03-13"
            << "2025-03-20";
    }
    void aberturas()
    {
        QFETCH(QVariant, diaVisto);
        QFETCH(QVariant, anterior);
        QFETCH(QStringList, passados);
        QFETCH(QString, diaVistoDepois);
        QFETCH(QString, anteriorDepois);
        gravarUmPorDia();
        QSettings& loja = Preferencias::loja();
        if (diaVisto.isValid())
            loja.setValue(kDiaVisto, diaVisto);
        if (anterior.isValid())
            loja.setValue(kAberturaAnterior, anterior);
        fixarHoje(QDate(2025, 3, 13));

        // Built last, since the constructor reads the patients, the keys and the clock; the checks
        // below follow without any call to atualizar().
        AniversariantesPainel painel;
        QCOMPARE(diasDoGrupo(painel, QStringLiteral("⏪ Passou:")), passados);
        QCOMPARE(loja.value(kDiaVisto).toString(), diaVistoDepois);
        QCOMPARE(loja.value(kAberturaAnterior).toString(), anteriorDepois);

        // Later the same day: the same window, nothing written.
        Relogio::fixar(QDateTime(QDate(2025, 3, 13), QTime(22, 0)));
        painel.atualizar();
        QCOMPARE(diasDoGrupo(painel, QStringLiteral("⏪ Passou:")), passados);
        QCOMPARE(loja.value(kDiaVisto).toString(), diaVistoDepois);
        QCOMPARE(loja.value(kAberturaAnterior).toString(), anteriorDepois);
    }

    // The next day's first refresh moves the keys on, and the past group
    // follows.
    void diaSeguinte()
    {
        gravarUmPorDia();
        fixarHoje(QDate(2025, 3, 10));
        // This first refresh, on the 10th, is what records the day. The same panel then sees the
        // 13th, so the day must be read again at each refresh and not kept from construction.
        AniversariantesPainel painel;
        fixarHoje(QDate(2025, 3, 13));
        painel.atualizar();
        QCOMPARE(diasDoGrupo(painel, QStringLiteral("⏪ Passou:")), (QStringList { "11/03", "12/03" }));
        QCOMPARE(Preferencias::loja().value(kAberturaAnterior).toString(), QStringLiteral("2025-03-10"));
    }

    void ordemDasLinhas()
    {
        gravarUmPorDia();
        // Puts a single day, the 12th, in the past group.
        Preferencias::loja().setValue(kDiaVisto, QStringLiteral("2025-03-11"));
        fixarHoje(QDate(2025, 3, 13));
        Pagina p;
        AniversariantesPainel& painel = *p.painel;
        QVERIFY(painel.isVisible());
        QCOMPARE(painel.findChild<QLabel*>(QStringLiteral("cabecalhoAniversarios"))->text(),
            QStringLiteral("🎂 Aniversariantes — hoje: 1"));

        const QStringList vistas = linhas(painel);
        // Today comes first, then the past, then the seven days after today. The 21st has a
        // patient too and must not appear.
        const QStringList esperadas = { "🎉 Hoje: Dia 03-13 — qui. 13/03 (35 anos)",
            "⏪ Passou: Dia 03-12 — qua. 12/03 (35 anos)", "📅 Em breve: Dia 03-14 — sex. 14/03 (35 anos)",
            "📅 Em breve: Dia 03-15 — sáb. 15/03 (35 anos)", "📅 Em breve: Dia 03-16 — dom. 16/03 (35 anos)",
            "📅 Em breve: Dia 03-17 — seg. 17/03 (35 anos)", "📅 Em breve: Dia 03-18 — ter. 18/03 (35 anos)",
            "📅 Em breve: Dia 03-19 — qua. 19/03 (35 anos)", "📅 Em breve: Dia 03-20 — qui. 20/03 (35 anos)" };
        QCOMPARE(vistas, esperadas);
        // Today's group in the larger letters, the others in the box's own.
        RotuloNome* e = entradas(painel);
        QCOMPARE(e->fonte(0).pixelSize(), 14);
        for (qsizetype i = 1; i < e->quantidade(); ++i)
            QCOMPARE(e->fonte(i), e->font());
    }

    // Today's group heads the list whatever the names; without a birthday
    // today the header carries no count.
    void semAniversarioHoje()
    {
        // Aaron comes before Zé both by name and by date, so a plain sort would put him first.
        gravarPacientes({ "Aaron|1990-03-12", "Zé|1990-03-13", "Ana|1990-03-14" });
        Preferencias::loja().setValue(kDiaVisto, QStringLiteral("2025-03-11"));
        fixarHoje(QDate(2025, 3, 13));
        AniversariantesPainel painel;
        QVERIFY(linhas(painel).first().startsWith(QStringLiteral("🎉 Hoje: Zé")));

        fixarHoje(QDate(2025, 3, 14).addDays(1)); // the 15th: Ana is past, nobody today
        painel.atualizar();
        QCOMPARE(painel.findChild<QLabel*>(QStringLiteral("cabecalhoAniversarios"))->text(),
            QStringLiteral("🎂 Aniversariantes"));
        // The refresh on the 13th recorded that day, so on the 15th the window holds the 14th
        // alone and Aaron, on the 12th, has dropped out.
        QCOMPARE(diasDoGrupo(painel, QStringLiteral("⏪ Passou:")), QStringList { "14/03" });
    }

    void nomeComMarcacaoAparecePorExtenso()
    {
        // A label that guessed rich text would swallow the tags and the "&". The name has to avoid
        // "|", which gravarPacientes() splits on.
        const QString nome = QStringLiteral("<b>Zé</b> & <img src=x> 🎉 Lua");
        gravarPacientes({ nome + QStringLiteral("|1990-03-13") });
        fixarHoje(QDate(2025, 3, 13));
        Pagina p;
        QCOMPARE(linhas(*p.painel),
            QStringList { QStringLiteral("🎉 Hoje: ") + nome + QStringLiteral(" — qui. 13/03 (35 anos)") });
    }

    // A name of any length shows cut to what fits its line, the day and age
    // whole, and never widens the page.
    void nomeLongo_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::newRow("32,767 characters") << QString(32767, QLatin1Char('M'));
        // "Maria " is 6 characters, repeated 174,762 times, which with "Silva" makes 1,048,577.
        // Both names start with "M", as the check on the first line needs.
        QTest::newRow("a megabyte with blanks")
            << QStringLiteral("Maria ").repeated((1 << 20) / 6) + QStringLiteral("Silva");
    }
    void nomeLongo()
    {
        QFETCH(QString, nome);
        gravarPacientes({ nome + QStringLiteral("|1990-03-13"), QStringLiteral("Ana|1990-03-14") });
        fixarHoje(QDate(2025, 3, 13));
        Pagina p;
        const QStringList l = linhas(*p.painel);
        QCOMPARE(l.size(), qsizetype(2));
        QVERIFY(l.first().startsWith(QStringLiteral("🎉 Hoje: M")));
        QVERIFY(l.first().endsWith(QStringLiteral("… — qui. 13/03 (35 anos)")));
        // The text around the name takes 33 UTF-16 units, 9 in front and 24 from the ellipsis on,
        // so an allowance of 40 holds the name itself close to kMaximo.
        QVERIFY(l.first().size() < RotuloNome::kMaximo + 40);
        QCOMPARE(l.last(), QStringLiteral("📅 Em breve: Ana — sex. 14/03 (35 anos)"));
        // The page is 900 wide when shown, so its width proves nothing; the minimum is what would
        // grow if a line asked for room for the whole name.
        QVERIFY(p.janela.minimumSizeHint().width() < 600);
    }

    // Built without a parent the box puts no window of its own on the screen;
    // placed in a page it shows with it, its entries already made.
    void semPaiNaoApareceSozinho_data()
    {
        QTest::addColumn<QStringList>("pacientes");
        QTest::addColumn<bool>("visivel");
        QTest::newRow("birthdays") << QStringList { "Ana|1990-03-13", "Bia|1990-03-15" } << true;
        QTest::newRow("nobody") << QStringList { "Ana|1990-08-01" } << false;
    }
    void semPaiNaoApareceSozinho()
    {
        QFETCH(QStringList, pacientes);
        QFETCH(bool, visivel);
        gravarPacientes(pacientes);
        fixarHoje(QDate(2025, 3, 13));
        // Has no owner until addWidget() below gives it to `pagina`, which then deletes it.
        auto* painel = new AniversariantesPainel;
        // A refresh that finds birthdays makes the box visible; without a parent that would open
        // it as a window, which the next check rules out.
        painel->atualizar();
        QVERIFY(!algumaJanela());
        QWidget pagina;
        auto* layout = new QVBoxLayout(&pagina);
        layout->addWidget(painel);
        pagina.show();
        QCOMPARE(painel->isVisible(), visivel);
        // 13 and 15 March give one line for today and one for the coming days; 1 August is outside
        // both windows.
        QCOMPARE(linhas(*painel).size(), visivel ? qsizetype(2) : qsizetype(0));
    }

    void nadaParaMostrarEsconde_data()
    {
        QTest::addColumn<bool>("quebrarLeitura");
        QTest::newRow("nobody") << false;
        QTest::newRow("read fails") << true;
    }
    void nadaParaMostrarEsconde()
    {
        QFETCH(bool, quebrarLeitura);
        // One birthday is far from today and the other belongs to an inactive patient, so neither
        // may keep the box open.
        gravarPacientes({ "Ana|1990-08-01", "Bia|1990-03-13|Inativo" });
        if (quebrarLeitura) {
            // Caio would be listed today if the read worked, so a hidden box can't be explained by
            // a lack of birthdays. He has to be stored before the table is renamed.
            gravarPacientes({ "Caio|1990-03-13" });
            QVERIFY(
                BancoTeste::executar(QStringLiteral("ALTER TABLE meus_pacientes RENAME TO pacientes_fora")));
            // One read serves every window.
            QTest::ignoreMessage(QtWarningMsg,
                QRegularExpression(QStringLiteral("^\\[Aniversariantes\\] leitura dos pacientes falhou")));
        }
        fixarHoje(QDate(2025, 3, 13));
        QWidget pai;
        auto* painel = new AniversariantesPainel(&pai);
        pai.show();
        // isHidden() tells more than a lack of visibility: showing the parent also shows children
        // that weren't hidden explicitly, so the panel must have hidden itself.
        QVERIFY(painel->isHidden());
    }
};

ORVELA_TESTE_MAIN(TesteAniversariantes)
#include "tst_aniversariantes.moc"
