/*
 * Builds the settings menu once, in the constructor, from a static table that pairs each button's
 * two texts with the signal it emits. A click passes straight from the button into that signal,
 * with no slot or state between, so a further entry takes a table row, a signal in the header and
 * a listener outside. The button back to the home page is made apart from the table.
 */
#include "shell/PainelConfiguracoes.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Holding the signal as a member pointer lets one loop connect every entry. The texts are decoded
// as UTF-8 when the button is made.
struct Entrada {
    const char* titulo;
    const char* descricao;
    void (PainelConfiguracoes::*sinal)();
};

// Filled two per row, left column first.
const Entrada kEntradas[] = {
    { "Meu Cadastro", "Seus dados, avisos aos pacientes, PIX e backup",
        &PainelConfiguracoes::pedirMeuCadastro },
    { "Tipos de atendimento", "Sessões e serviços que você oferece, com duração e valor",
        &PainelConfiguracoes::pedirAtendimentos },
    { "Expediente da agenda", "Dias e horários de atendimento", &PainelConfiguracoes::pedirCfgAgenda },
    { "Modelos de documentos", "Declaração, atestado, recibo, laudo...", &PainelConfiguracoes::pedirModelos },
    { "Login e senha", "Trocar o login e a senha de entrada no sistema",
        &PainelConfiguracoes::pedirLoginSenha },
    { "Tema", "Alternar entre as cores do sistema", &PainelConfiguracoes::pedirTema },
    { "Sobre", "Versão do sistema e licenças", &PainelConfiguracoes::pedirSobre },
};

} // namespace

PainelConfiguracoes::PainelConfiguracoes(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(28, 24, 28, 24);
    layout->setSpacing(18);

    auto* titulo = new QLabel(
        QStringLiteral("<span style='font-size:20pt; font-weight:600;'>Configurações</span>"), this);
    titulo->setTextFormat(Qt::RichText);
    layout->addWidget(titulo);

    auto* grade = new QGridLayout;
    grade->setHorizontalSpacing(14);
    grade->setVerticalSpacing(14);
    int i = 0;
    for (const Entrada& e : kEntradas) {
        auto* botao = new QPushButton(
            QString::fromUtf8(e.titulo) + QLatin1Char('\n') + QString::fromUtf8(e.descricao), this);
        botao->setMinimumHeight(64);
        botao->setCursor(Qt::PointingHandCursor);
        botao->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 10px 14px; }"));
        // Signal to signal: the checked flag of clicked is dropped, since the table's signals take
        // no argument.
        connect(botao, &QPushButton::clicked, this, e.sinal);
        // Entry i = 2 goes to row 1, column 0; the seventh, i = 6, stands alone at row 3, column
        // 0.
        grade->addWidget(botao, i / 2, i % 2);
        ++i;
    }
    layout->addLayout(grade);
    layout->addStretch();

    auto* voltarInicio = new QPushButton(QStringLiteral("Voltar ao início"), this);
    voltarInicio->setCursor(Qt::PointingHandCursor);
    connect(voltarInicio, &QPushButton::clicked, this, &PainelConfiguracoes::voltar);
    layout->addWidget(voltarInicio, 0, Qt::AlignLeft);
}
