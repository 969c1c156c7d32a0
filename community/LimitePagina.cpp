#include "community/LimitePagina.h"

#include "ui/Fmt.h"

#include <QLabel>

namespace LimitePagina {

bool Contagem::cabe(qsizetype caracteres)
{
    if (m_deixadas > 0 || m_mostradas >= kMensagens || m_caracteres >= kCaracteres) {
        ++m_deixadas;
        return false;
    }
    ++m_mostradas;
    m_caracteres += qMin<qsizetype>(caracteres, kTextoMensagem);
    return true;
}

QString textoDaMensagem(const QString& texto)
{
    return Fmt::cortarTexto(texto, kTextoMensagem);
}

QLabel* rotuloDeixadas(int quantas, const QString& onde, QWidget* pai)
{
    auto* rotulo = new QLabel(onde
            + (quantas == 1
                    ? QStringLiteral(" tem mais 1 mensagem, que não foi mostrada.")
                    : QStringLiteral(" tem mais %1 mensagens, que não foram mostradas.").arg(quantas)),
        pai);
    rotulo->setTextFormat(Qt::PlainText);
    rotulo->setWordWrap(true);
    rotulo->setAlignment(Qt::AlignCenter);
    rotulo->setStyleSheet(QStringLiteral("color: palette(mid); font-style: italic;"));
    return rotulo;
}

} // namespace LimitePagina
