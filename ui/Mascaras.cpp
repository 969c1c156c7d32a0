#include "ui/Fmt.h"

#include "ui/FmtDigitos.h"

#include <QEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSignalBlocker>

#include <vector>

namespace Fmt {
namespace {

// The mask's own rewrite must not look like typing to the screen, so it
// emits no textChanged; the cursor goes to the end, where the next digit
// belongs.
void reescrever(QLineEdit* campo, const QString& novo)
{
    const QSignalBlocker bloqueio(campo);
    campo->setText(novo);
    campo->setCursorPosition(novo.size());
}

QString digitosDoCampo(QLineEdit* campo, int maximo)
{
    return digitos(campo->text()).left(maximo);
}

QString semZerosAEsquerda(QString d)
{
    int i = 0;
    while (i < d.size() - 1 && d[i] == QLatin1Char('0'))
        ++i;
    return d.mid(i);
}

// Points between groups of three, counted from the right.
QString agruparMilhar(const QString& d)
{
    QString r = d;
    for (int i = r.size() - 3; i > 0; i -= 3)
        r.insert(i, QLatin1Char('.'));
    return r;
}

// '#' takes the next digit, anything else is copied; the walk stops when the
// digits run out, so no separator trails the last digit.
QString preencher(const QString& modelo, const QString& d)
{
    QString r;
    int proximo = 0;
    for (int i = 0; i < modelo.size() && proximo < d.size(); ++i)
        r += modelo[i] == QLatin1Char('#') ? d[proximo++] : modelo[i];
    return r;
}

// Which positions of an input mask's text take a typed character (true)
// and which are separators (false): the mask without its blank character,
// its case switches ">", "<", "!" and the escapes that make the next
// character a separator.
std::vector<bool> casasDaMascara(const QString& mascara)
{
    static const QString kCasas = QStringLiteral("AaNnXx90DdHhBb#");
    std::vector<bool> casas;
    bool escapado = false;
    for (const QChar c : QStringView(mascara).left(mascara.indexOf(QLatin1Char(';')))) {
        if (escapado) {
            casas.push_back(false);
            escapado = false;
        } else if (c == QLatin1Char('\\')) {
            escapado = true;
        } else if (c != QLatin1Char('>') && c != QLatin1Char('<') && c != QLatin1Char('!')) {
            casas.push_back(kCasas.contains(c));
        }
    }
    return casas;
}

// A click in a masked field lands where the next character belongs. Qt puts
// the cursor under the click, past the last slot when the click falls in the
// empty part of the field, where nothing can be typed: the digits then
// vanish and the field is saved blank without a word.
class CliqueNaMascara : public QObject {
public:
    static inline const QString kNome = QStringLiteral("cliqueNaMascara");

    explicit CliqueNaMascara(QLineEdit* campo)
        : QObject(campo)
        , m_campo(campo)
    {
        setObjectName(kNome);
        campo->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override
    {
        if (objeto != m_campo || evento->type() != QEvent::MouseButtonPress)
            return false;
        const auto* clique = static_cast<QMouseEvent*>(evento);
        const QString mascara = m_campo->inputMask();
        // Shift and a click extends a selection, as in any field.
        if (clique->button() != Qt::LeftButton || (clique->modifiers() & Qt::ShiftModifier)
            || mascara.isEmpty())
            return false;
        const std::vector<bool> casas = casasDaMascara(mascara);
        const qsizetype ponto = mascara.indexOf(QLatin1Char(';'));
        const QChar branco = ponto >= 0 && ponto + 1 < mascara.size() ? mascara[ponto + 1] : QLatin1Char(' ');
        const QString texto = m_campo->displayText();
        int vaga = -1;
        int ultimoDigitado = -1;
        for (int i = 0; i < texto.size() && size_t(i) < casas.size(); ++i) {
            if (!casas[size_t(i)])
                continue;
            if (texto[i] != branco)
                ultimoDigitado = i;
            else if (vaga < 0)
                vaga = i;
        }
        // A click on what was typed, or in a full field, goes where it falls.
        if (vaga < 0 || m_campo->cursorPositionAt(clique->position().toPoint()) <= ultimoDigitado)
            return false;
        // Focus came with the press; the field's own handling would only put
        // the cursor somewhere else.
        m_campo->setCursorPosition(vaga);
        return true;
    }

private:
    QLineEdit* m_campo;
};

} // namespace

void definirMascara(QLineEdit* campo, const QString& mascara)
{
    if (!campo)
        return;
    campo->setInputMask(mascara);
    if (!campo->findChild<QObject*>(CliqueNaMascara::kNome, Qt::FindDirectChildrenOnly))
        new CliqueNaMascara(campo);
}

void mascaraValor(QLineEdit* campo, int maxDigitos)
{
    const QString d = semZerosAEsquerda(digitosDoCampo(campo, maxDigitos));
    const int n = d.size();
    QString novo;
    if (n == 0)
        novo = QStringLiteral("0,00");
    else if (n == 1)
        novo = QStringLiteral("0,0") + d;
    else if (n == 2)
        novo = QStringLiteral("0,") + d;
    else if (n <= 11)
        novo = agruparMilhar(d.left(n - 2)) + QLatin1Char(',') + d.right(2);
    else
        novo = d;
    reescrever(campo, novo);
}

void mascaraMilhar(QLineEdit* campo, int maxDigitos)
{
    const QString d = digitosDoCampo(campo, maxDigitos);
    reescrever(campo, d.size() <= 12 ? agruparMilhar(d) : d);
}

void mascaraNumero(QLineEdit* campo, int maxDigitos)
{
    reescrever(campo, semZerosAEsquerda(digitosDoCampo(campo, maxDigitos)));
}

void mascaraTelefone(QLineEdit* campo)
{
    const QString d = digitosDoCampo(campo, 11);
    const int n = d.size();
    const QString modelo = n <= 2 ? QStringLiteral("##")
        : n <= 6                  ? QStringLiteral("(##) ####")
        : n <= 10                 ? QStringLiteral("(##) ####-####")
                                  : QStringLiteral("(##) #####-####");
    reescrever(campo, preencher(modelo, d));
}

void mascaraCrp(QLineEdit* campo)
{
    reescrever(campo, preencher(QStringLiteral("##/#######"), digitosDoCampo(campo, 9)));
}

void mascaraCpf(QLineEdit* campo)
{
    reescrever(campo, preencher(QStringLiteral("###.###.###-##"), digitosDoCampo(campo, 11)));
}

void mascaraCep(QLineEdit* campo)
{
    reescrever(campo, preencher(QStringLiteral("##.###-###"), digitosDoCampo(campo, 8)));
}

void mascaraDiaMes(QLineEdit* campo)
{
    const QString d = digitosDoCampo(campo, 4);
    QString novo = preencher(QStringLiteral("##/##"), d);
    if (d.size() == 2)
        novo += QLatin1Char('/');
    reescrever(campo, novo);
}

void mascaraData(QLineEdit* campo)
{
    const QString d = digitosDoCampo(campo, 8);
    QString novo = preencher(QStringLiteral("##/##/####"), d);
    if (d.size() == 2 || d.size() == 4)
        novo += QLatin1Char('/');
    reescrever(campo, novo);
}

} // namespace Fmt
