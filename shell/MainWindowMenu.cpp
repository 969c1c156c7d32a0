// The left menu: the brand block and the entries of the menu table.
#include "shell/IconesMenu.h"
#include "shell/MainWindow.h"

#include <QButtonGroup>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Side of the square menu icons in pixels. montarMenu uses it both to make the icon and as the
// button's icon size, so the two must stay equal to avoid scaling.
constexpr int kTamanhoIcone = 20;

QLabel* rotuloMarca(const QString& texto, QWidget* pai)
{
    auto* rotulo = new QLabel(texto, pai);
    rotulo->setAlignment(Qt::AlignCenter);
    return rotulo;
}

void adicionarMarca(QVBoxLayout* painel, QWidget* pai)
{
    auto* marca = new QVBoxLayout;
    // The two labels sit in a layout of their own with no gaps, so the spacing that montarMenu
    // sets for the entries does not pull them apart.
    marca->setSpacing(0);
    marca->setContentsMargins(0, 0, 0, 0);
    QLabel* nome = rotuloMarca(QStringLiteral("Orvela"), pai);
    QFont fonteNome = nome->font();
    fonteNome.setWeight(QFont::Bold);
    fonteNome.setPointSize(12);
    nome->setFont(fonteNome);
    QLabel* autor = rotuloMarca(QStringLiteral("por Dolvek"), pai);
    QFont fonteAutor = autor->font();
    // Seventy percent of the default size, never under 6 points: 10 gives 7, while 8 would give
    // 5.6 and becomes 6. A font sized in pixels reports -1 here and also ends at 6.
    fonteAutor.setPointSizeF(std::max(6.0, fonteAutor.pointSizeF() * 0.7));
    autor->setFont(fonteAutor);
    autor->setStyleSheet(QStringLiteral("color: palette(mid);"));
    marca->addWidget(nome);
    marca->addWidget(autor);
    painel->addLayout(marca);

    auto* linha = new QFrame(pai);
    linha->setFrameShape(QFrame::HLine);
    linha->setFrameShadow(QFrame::Sunken);
    painel->addWidget(linha);
}

void adicionarSecao(QVBoxLayout* painel, QWidget* pai, const QString& secao)
{
    painel->addSpacing(10);
    auto* linha = new QFrame(pai);
    linha->setFrameShape(QFrame::HLine);
    // The line is the stylesheet background of a frame one pixel high, not the frame's own
    // drawing. Its half-transparent grey shows over light and dark themes alike.
    linha->setFixedHeight(1);
    linha->setStyleSheet(
        QStringLiteral("QFrame { background: rgba(128,128,128,0.35); border: none; margin: 0 8px; }"));
    painel->addWidget(linha);

    auto* rotulo = new QLabel(secao, pai);
    QFont fonte = rotulo->font();
    // Two points below the default with a floor of 7: 10 gives 8, 8 gives 7. The floor also covers
    // a font sized in pixels, whose point size is -1.
    fonte.setPointSize(std::max(7, fonte.pointSize() - 2));
    fonte.setWeight(QFont::Bold);
    fonte.setLetterSpacing(QFont::AbsoluteSpacing, 1);
    rotulo->setFont(fonte);
    rotulo->setStyleSheet(QStringLiteral("color: gray;"));
    rotulo->setContentsMargins(10, 6, 0, 2);
    painel->addWidget(rotulo);
}

} // namespace

// Row order is the order on screen. The texts are also keys: montarMenu compares against
// "Configurações" and "Fale conosco", and aplicarNovidades finds the latter through botaoPorNome.
// Renaming an entry means changing those strings too.
QList<MainWindow::ItemMenu> MainWindow::tabelaMenu()
{
    // The literals are decoded as UTF-8, which the accents and emoji need. marcavel is for entries
    // that stay marked as the current page; those that open something in passing, or quit, pass
    // false.
    const auto botao = [](const char* texto, const char* emoji, bool marcavel, void (MainWindow::*acao)(),
                           const char* dica = "") {
        ItemMenu item;
        item.texto = QString::fromUtf8(texto);
        item.emoji = QString::fromUtf8(emoji);
        item.marcavel = marcavel;
        item.acao = acao;
        item.dica = QString::fromUtf8(dica);
        return item;
    };
    // A non-empty secao is what makes montarMenu treat the row as a heading and ignore its other
    // fields.
    const auto secao = [](const char* texto) {
        ItemMenu item;
        item.secao = QString::fromUtf8(texto);
        return item;
    };
    // Works on a copy of the item and adds a drawing function, which montarMenu prefers to the
    // emoji. That is why the rows wrapped in it pass an empty emoji.
    const auto desenhado = [](ItemMenu item, QIcon (*icone)(int)) {
        item.icone = icone;
        return item;
    };

    return {
        botao("Início", "🏠", true, &MainWindow::mostrarPainelInicial),
        secao("DIA A DIA"),
        desenhado(botao("Agenda do Dia", "", true, &MainWindow::abrirAgendaDia), &IconesMenu::iconeAgendaDia),
        desenhado(botao("Agenda Semanal", "", true, &MainWindow::abrirAgendaSemanal),
            &IconesMenu::iconeAgendaSemanal),
        botao("Pacientes", "👥", true, &MainWindow::abrirPacientes),
        botao("Financeiro", "💰", true, &MainWindow::abrirFinanceiro),
        secao("COMUNICAÇÃO"),
        botao("Avisos Enviados", "🔔", true, &MainWindow::abrirAvisosEnviados,
            "Avisos enviados para os pacientes - lembrete de consultas e débitos"),
        botao("Discussões", "💬", true, &MainWindow::abrirForum,
            "Grupo de Discussões: troca de experiências entre os profissionais"),
        botao("Fale conosco", "🛟", true, &MainWindow::abrirFaleConosco,
            "Fale com a equipe do Orvela: dúvidas, problemas, sugestões"),
        botao("Avisos da equipe", "📢", false, &MainWindow::abrirAvisosEquipe,
            "Avisos da equipe do Orvela: manutenções, novidades..."),
        secao("DOCUMENTOS"),
        botao("Modelos", "📄", false, &MainWindow::abrirModelos,
            "Modelos de documentos: declaração, atestado, recibo, laudo..."),
        botao("Configurações", "⚙️", true, &MainWindow::mostrarConfiguracoes,
            "Meu Cadastro, tipos de atendimento, expediente, login e senha, tema..."),
        botao("Sair", "🚪", false, &MainWindow::sair),
    };
}

// Run it once, before aplicarTema styles botoesMenu and aplicarNovidades looks up an entry. A
// second call would append another set of buttons to that list and point the name map at the new
// ones.
QWidget* MainWindow::montarMenu()
{
    auto* painelMenu = new QFrame(this);
    painelMenu->setObjectName(QStringLiteral("painelMenu"));
    auto* painel = new QVBoxLayout(painelMenu);
    painel->setContentsMargins(10, 15, 10, 15);
    adicionarMarca(painel, painelMenu);
    painel->setSpacing(2);

    grupoMenu = new QButtonGroup(this);
    // Checking one button of the group unchecks the previous one, so the menu marks a single
    // current page.
    grupoMenu->setExclusive(true);
    for (const ItemMenu& item : tabelaMenu()) {
        if (!item.secao.isEmpty()) {
            adicionarSecao(painel, painelMenu, item.secao);
            continue;
        }
        auto* botao = new QPushButton(item.texto, painelMenu);
        botao->setFlat(true);
        botao->setIconSize(QSize(kTamanhoIcone, kTamanhoIcone));
        botao->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        botao->setCursor(Qt::PointingHandCursor);
        botao->setIcon(
            item.icone ? item.icone(kTamanhoIcone) : IconesMenu::iconeEmoji(item.emoji, kTamanhoIcone));
        botao->setToolTip(item.dica);
        // Configurações and Sair stay at the foot of the menu.
        if (item.texto == QStringLiteral("Configurações"))
            painel->addStretch();
        // Entries that are not checkable stay out of the group, so clicking "Modelos" or "Avisos
        // da equipe" leaves the mark on the page already open.
        if (item.marcavel) {
            botao->setCheckable(true);
            grupoMenu->addButton(botao);
        }
        // A row without an action is shown greyed out instead of as a button that does nothing.
        if (item.acao)
            connect(botao, &QPushButton::clicked, this, item.acao);
        else
            botao->setEnabled(false);
        // Shown once the news check says the support chat is open.
        if (item.texto == QStringLiteral("Fale conosco"))
            botao->hide();
        // The list lets aplicarTema restyle the buttons in one loop; the map lets a single entry
        // be found by its text.
        botoesMenu << botao;
        botaoPorNome.insert(item.texto, botao);
        painel->addWidget(botao);
    }
    return painelMenu;
}
