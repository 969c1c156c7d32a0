#include "ui/Fmt.h"

#include "ui/Caixa.h"
#include "ui/FmtDigitos.h"

#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPointer>

#include <functional>

namespace Fmt {
namespace {

const QString kEstiloInvalido = QStringLiteral("QLineEdit { border: 1px solid #E24B4A; }");

void marcar(QLineEdit* campo, bool invalido)
{
    const QString estilo = invalido ? kEstiloInvalido : QString();
    if (campo->styleSheet() != estilo)
        campo->setStyleSheet(estilo);
}

// The screens' input masks use "_" as the blank, and text() leaves the
// blanks out ("12/0_/____" reads as "12/0/"); what is still to be typed only
// shows in the displayed text.
bool incompleto(const QLineEdit* campo)
{
    return campo->displayText().contains(QLatin1Char('_'));
}

// Watches one field: leaving it with content that is neither blank nor
// acceptable shows the warning and brings the user back to the field.
class FocoAvisoFilter : public QObject {
public:
    using Teste = std::function<bool(const QLineEdit*)>;

    FocoAvisoFilter(QLineEdit* campo, Teste vazio, Teste valido, const QString& aviso)
        : QObject(campo)
        , campo(campo)
        , vazio(std::move(vazio))
        , valido(std::move(valido))
        , aviso(aviso)
    {
    }

    bool eventFilter(QObject* obj, QEvent* ev) override
    {
        if (obj != campo)
            return QObject::eventFilter(obj, ev);
        if (ev->type() == QEvent::FocusOut) {
            // The field's own context menu does not take the user away from it.
            if (static_cast<QFocusEvent*>(ev)->reason() == Qt::PopupFocusReason)
                return false;
            // A read-only field cannot be corrected: warning there would only
            // hold the focus in it for ever.
            if (campo->isReadOnly())
                return false;
            if (vazio(campo) || valido(campo)) {
                marcar(campo, false);
                return false;
            }
            // The box runs its own event loop, in which the form may close.
            const QPointer<QLineEdit> alvo(campo);
            const QString titulo = aviso;
            Caixa::aviso(campo->window(), titulo, titulo);
            // The field's own focus-out handling still has to run and would
            // drop a selection made now, so the way back waits a turn.
            if (alvo)
                QMetaObject::invokeMethod(
                    alvo,
                    [alvo] {
                        alvo->setFocus(Qt::OtherFocusReason);
                        alvo->selectAll();
                    },
                    Qt::QueuedConnection);
        } else if (ev->type() == QEvent::FocusIn) {
            if (vazio(campo) || incompleto(campo))
                marcar(campo, false);
        }
        return false;
    }

private:
    QLineEdit* campo;
    Teste vazio;
    Teste valido;
    QString aviso;
};

void instalarAviso(
    QLineEdit* campo, FocoAvisoFilter::Teste vazio, FocoAvisoFilter::Teste valido, const QString& aviso)
{
    campo->installEventFilter(new FocoAvisoFilter(campo, std::move(vazio), std::move(valido), aviso));
}

} // namespace

void marcarDataInvalida(QLineEdit* campo)
{
    // A field without a mask shows no blanks: until it holds a whole
    // "dd/mm/aaaa" (or after it was emptied) there is nothing wrong in it yet.
    const bool curta = campo->text().size() < QStringLiteral("dd/mm/aaaa").size();
    marcar(campo, !(incompleto(campo) || curta || dataValida(campo->text())));
}

void marcarCpfInvalido(QLineEdit* campo)
{
    const QString d = digitos(campo->text());
    marcar(campo, !(incompleto(campo) || d.isEmpty() || cpfValido(d)));
}

void marcarCnpjInvalido(QLineEdit* campo)
{
    const QString t = campo->text();
    marcar(campo, !(normalizarCnpj(t).size() < 14 || cnpjValido(t)));
}

void marcarCrpInvalido(QLineEdit* campo)
{
    const QString t = campo->text();
    const int barra = t.indexOf(QLatin1Char('/'));
    if (barra < 0) {
        marcar(campo, false);
        return;
    }
    bool ok = false;
    const int regiao = t.left(barra).toInt(&ok);
    marcar(campo, !(ok && regiao >= 1 && regiao <= 24));
}

void conectarAvisoCpfInvalido(QLineEdit* campo)
{
    instalarAviso(
        campo, [](const QLineEdit* c) { return digitos(c->text()).isEmpty(); },
        [](const QLineEdit* c) { return !incompleto(c) && cpfValido(digitos(c->text())); },
        QStringLiteral("CPF Inválido !"));
}

void conectarAvisoCnpjInvalido(QLineEdit* campo)
{
    instalarAviso(
        campo, [](const QLineEdit* c) { return normalizarCnpj(c->text()).isEmpty(); },
        [](const QLineEdit* c) {
            const QString n = normalizarCnpj(c->text());
            return n.size() == 14 && cnpjValido(n);
        },
        QStringLiteral("CNPJ Inválido !"));
}

void conectarAvisoCrpInvalido(QLineEdit* campo)
{
    instalarAviso(
        campo, [](const QLineEdit* c) { return c->text().trimmed().isEmpty(); },
        [](const QLineEdit* c) { return crpValido(c->text().trimmed()); }, QStringLiteral("CRP Inválido !"));
}

void conectarAvisoDataInvalida(QLineEdit* campo)
{
    instalarAviso(
        campo,
        [](const QLineEdit* c) {
            QString resto = c->text();
            resto.remove(QLatin1Char('_')).remove(QLatin1Char('/'));
            return resto.isEmpty();
        },
        [](const QLineEdit* c) { return !incompleto(c) && dataValida(c->text()); },
        QStringLiteral("Data Inválida !"));
}

} // namespace Fmt
