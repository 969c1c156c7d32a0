#include "community/LimitePagina.h"

#include "ui/Fmt.h"

#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>

namespace LimitePagina {

QList<qsizetype> partes(const QList<qsizetype>& caracteres, bool doFim)
{
    const qsizetype total = caracteres.size();
    QList<qsizetype> limites { 0 };
    int mensagens = 0;
    qsizetype somados = 0;
    for (qsizetype k = 0; k < total; ++k) {
        // A part is full once it reached either bound; the message that
        // finds it full starts the next one.
        if (mensagens >= kMensagens || somados >= kCaracteres) {
            limites.append(k);
            mensagens = 0;
            somados = 0;
        }
        ++mensagens;
        somados += qMin<qsizetype>(caracteres.at(doFim ? total - 1 - k : k), kTextoMensagem);
    }
    limites.append(total);
    if (total == 0)
        return limites;
    if (doFim) {
        // Counted from the end: k messages from the end is index total - k.
        for (qsizetype& l : limites)
            l = total - l;
        std::reverse(limites.begin(), limites.end());
    }
    return limites;
}

QString textoDaMensagem(const QString& texto)
{
    return Fmt::cortarTexto(texto, kTextoMensagem);
}

QPushButton* botaoMostrar(Lado lado, int quantas, QWidget* pai)
{
    const bool uma = quantas == 1;
    QString texto;
    switch (lado) {
    case Lado::Seguintes:
        texto = uma ? QStringLiteral("Mostrar mais 1 mensagem desta página")
                    : QStringLiteral("Mostrar mais %1 mensagens desta página").arg(quantas);
        break;
    case Lado::Anteriores:
        texto = uma ? QStringLiteral("Mostrar 1 mensagem anterior desta página")
                    : QStringLiteral("Mostrar %1 mensagens anteriores desta página").arg(quantas);
        break;
    case Lado::AnterioresDaConversa:
        texto = uma ? QStringLiteral("Mostrar 1 mensagem anterior")
                    : QStringLiteral("Mostrar %1 mensagens anteriores").arg(quantas);
        break;
    }
    auto* botao = new QPushButton(texto, pai);
    botao->setObjectName(QStringLiteral("mostrarMais"));
    return botao;
}

Ancora::Ancora(QScrollArea* area)
    : QObject(area)
    , m_area(area)
{
    QScrollBar* barra = area->verticalScrollBar();
    // The range changes once the grown column is laid out.
    connect(barra, &QScrollBar::rangeChanged, this, &Ancora::manter);
    connect(barra, &QScrollBar::actionTriggered, this, [this] { m_alvo = nullptr; });
}

void Ancora::prender(QWidget* alvo)
{
    m_alvo = alvo;
    if (!alvo)
        return;
    m_naTela = alvo->y() - m_area->verticalScrollBar()->value();
    // A column laid out again without changing its height changes no range.
    QTimer::singleShot(0, this, &Ancora::manter);
}

void Ancora::manter()
{
    if (m_alvo)
        m_area->verticalScrollBar()->setValue(m_alvo->y() - m_naTela);
}

} // namespace LimitePagina
