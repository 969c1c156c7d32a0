// The request the notice test dialog builds from its form, and the texts it
// makes of the server's replies.
#include "notices/TesteAvisoDialog.h"

#include "notices/AvisoResultado.h"
#include "notices/TesteAvisoExemplos.h"

#include <QDateEdit>
#include <QJsonArray>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTextEdit>
#include <QTimeEdit>

namespace {

// An amount typed like "150", "150,5" or "R$ 1.500,00" in centavos; false
// (the out-argument untouched) when it does not read.
bool valorEmCentavos(const QString& texto, qint64* centavos)
{
    // At most nine digits before the comma keep the product by 100 far inside qint64. A minus sign
    // or a third decimal does not match.
    static const QRegularExpression re(QStringLiteral("^(\\d{1,9})(,(\\d{1,2}))?$"));
    QString t = texto.trimmed();
    // The second trim is needed because "R$ 150" leaves a leading space, which the anchored
    // pattern would reject. Dots go as thousands separators: "R$ 1.500,00" becomes "1500,00" and
    // gives 150000.
    t.remove(QStringLiteral("R$"));
    t = t.trimmed();
    t.remove(QLatin1Char('.'));
    const QRegularExpressionMatch m = re.match(t);
    if (!m.hasMatch())
        return false;
    // A single decimal stands for tenths, so "150,5" has to become 50 centavos and give 15050;
    // without the added zero it would give 15005. With no decimals the capture is empty and
    // converts to 0.
    QString decimais = m.captured(3);
    if (decimais.size() == 1)
        decimais.append(QLatin1Char('0'));
    *centavos = m.captured(1).toLongLong() * 100 + decimais.toLongLong();
    return true;
}

// A typed mobile number as the relay takes it: a Brazilian one (10 or 11
// digits with area code) as "55" and its digits, one typed with "+" as "+"
// and its 8 to 15 digits; empty when it cannot be a mobile number.
QString celularParaEnvio(const QString& texto)
{
    // Only the ASCII digits are kept, so brackets, spaces and hyphens may be typed freely. "(11)
    // 98765-4321" is reduced to 11 digits and leaves as "5511987654321".
    QString digitos;
    for (const QChar c : texto)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digitos.append(c);
    // Looked up in the typed text, since digitos has already lost the sign. "+351912345678" has 12
    // digits and is returned with its plus.
    if (texto.trimmed().startsWith(QLatin1Char('+')))
        return digitos.size() >= 8 && digitos.size() <= 15 ? QStringLiteral("+") + digitos : QString();
    // Fewer than ten digits means the area code is missing, so the number is refused rather than
    // completed.
    if (digitos.size() < 10)
        return QString();
    // Numbers of 12 to 15 digits are passed on as typed, without a second "55" in front.
    if (digitos.size() <= 11)
        digitos.prepend(QStringLiteral("55"));
    return digitos.size() <= 15 ? digitos : QString();
}

// Works on its own copy, so the field's label keeps its colon; the refusals quote the label
// without it.
QString semDoisPontos(QString rotulo)
{
    return rotulo.remove(QLatin1Char(':'));
}

} // namespace

// Written for reading only; montarPedido formats the same editors differently for the request,
// 14:00 being "14h00" here and "14:00" there. The casts are unchecked, so the editor must be the
// widget that belongs to the field's type: QDateEdit for Data, QTimeEdit for Hora, QLineEdit for
// the others.
QString TesteAvisoDialog::valorMostrado(const Campo& c, QWidget* editor) const
{
    switch (c.tipo) {
    case Data:
        return static_cast<QDateEdit*>(editor)->date().toString(QStringLiteral("dd/MM/yyyy"));
    case Hora:
        // The quotes make the middle h a literal letter; bare, it would be read as part of the
        // hour format.
        return static_cast<QTimeEdit*>(editor)->time().toString(QStringLiteral("HH'h'mm"));
    case Valor:
        return QStringLiteral("R$ ") + static_cast<QLineEdit*>(editor)->text().trimmed();
    // Leaves the switch for the shared return below, which reads the plain text.
    case Texto:
        break;
    }
    return static_cast<QLineEdit*>(editor)->text().trimmed();
}

// Checks the destination first, then the fields in the order of produto.campos, and stops at the
// first problem, so the user sees one message at a time. caminho and corpo are written only at the
// end, so a false return leaves them as they were.
bool TesteAvisoDialog::montarPedido(QString* caminho, QJsonObject* corpo, QString* erro) const
{
    // Checks the shape only: one @, no spaces, and a dot with text on both sides after the @.
    static const QRegularExpression reEmail(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
    const bool whatsApp = canalAtual() == QLatin1String("whatsapp");
    QString destino;
    if (whatsApp) {
        destino = celularParaEnvio(editCelular->text());
        if (destino.isEmpty()) {
            *erro = QStringLiteral("Preencha o celular para onde enviar, com DDD (ex.: ")
                + TesteAvisoExemplos::celularBrasil()
                + QStringLiteral("). De fora do Brasil: + e o código do país (ex.: ")
                + TesteAvisoExemplos::celularExterior() + QStringLiteral(").");
            return false;
        }
    } else {
        destino = editEmail->text().trimmed();
        if (!reEmail.match(destino).hasMatch()) {
            *erro = QStringLiteral("Preencha o e-mail para onde enviar (ex.: ") + TesteAvisoExemplos::email()
                + QStringLiteral(").");
            return false;
        }
    }

    // Fields the chosen kind does not use are skipped, so an empty amount cannot block an
    // appointment reminder.
    const QStringList usados = camposDoTipo();
    QMap<QString, QString> valores;
    for (const Campo& c : produto.campos) {
        QWidget* editor = editores.value(c.chave);
        if (!editor || !usados.contains(c.chave))
            continue;
        switch (c.tipo) {
        case Hora:
            valores.insert(
                c.chave, static_cast<QTimeEdit*>(editor)->time().toString(QStringLiteral("HH:mm")));
            break;
        case Data:
            valores.insert(
                c.chave, static_cast<QDateEdit*>(editor)->date().toString(QStringLiteral("yyyy-MM-dd")));
            break;
        case Texto: {
            const QString texto = static_cast<QLineEdit*>(editor)->text().trimmed();
            // Text made only of spaces counts as empty, because it was trimmed above.
            if (texto.isEmpty()) {
                *erro = QStringLiteral("Preencha \"%1\".").arg(semDoisPontos(c.rotulo));
                return false;
            }
            valores.insert(c.chave, texto);
            break;
        }
        case Valor: {
            qint64 centavos = 0;
            // The conversion runs first and fills centavos; the second test then refuses "0,00",
            // which reads correctly but is no amount to charge.
            if (!valorEmCentavos(static_cast<QLineEdit*>(editor)->text(), &centavos) || centavos < 1) {
                *erro = QStringLiteral("Preencha um valor válido em \"%1\" (ex.: 150,00 ou 1.500,00).")
                            .arg(semDoisPontos(c.rotulo));
                return false;
            }
            // Sent on as whole centavos in decimal text, "150,00" becoming "15000", so that montar
            // needs no knowledge of how amounts are typed.
            valores.insert(c.chave, QString::number(centavos));
            break;
        }
        }
    }

    if (!produto.montar)
        return false;
    QString tipoServidor;
    QJsonObject dados;
    QJsonObject referencia;
    // The callback fills local objects and may refuse with its own erro; nothing reaches the
    // caller's corpo in that case.
    if (!produto.montar(tipoAtual(), canalAtual(), valores, &tipoServidor, &dados, &referencia, erro))
        return false;

    QJsonObject c;
    // The kind named by the callback goes out, which may differ from the key chosen in the form.
    c.insert(QStringLiteral("tipo"), tipoServidor);
    c.insert(QStringLiteral("destino"), destino);
    c.insert(QStringLiteral("dados"), dados);
    // The key is left out altogether when there is no reference, rather than sent as an empty
    // object.
    if (!referencia.isEmpty())
        c.insert(QStringLiteral("referencia"), referencia);
    c.insert(QStringLiteral("teste"), true);
    *corpo = c;
    *caminho = whatsApp ? QStringLiteral("/v1/avisos/whatsapp") : QStringLiteral("/v1/avisos/email");
    return true;
}

// The reply decides the form of the text: with a template name it is a WhatsApp message to fill
// in, without one it is a summary of the e-mail. Warnings are then put above it. Keys absent from
// the reply read as empty values, so a sparse reply still gives a text.
QString TesteAvisoDialog::textoDaPrevia(const QJsonObject& resposta, const QJsonObject& corpo) const
{
    const QJsonObject parametros = resposta.value(QLatin1String("parametros")).toObject();
    const QString modelo = parametros.value(QLatin1String("template")).toString();
    // An entry that is not a string becomes empty text but keeps its place, so the later values
    // still match their placeholder numbers.
    QStringList valores;
    for (const QJsonValue& v : parametros.value(QLatin1String("valores")).toArray())
        valores << v.toString();

    QString texto;
    if (!modelo.isEmpty()) {
        // This callback is optional; without it, or for a name it does not know, the raw list of
        // values below is shown.
        if (produto.modeloWhatsApp)
            texto = produto.modeloWhatsApp(modelo);
        if (!texto.isEmpty()) {
            // Downwards, so that "{{12}}" is filled before "{{1}}" can land inside it.
            for (int i = valores.size(); i >= 1; --i)
                texto.replace(QStringLiteral("{{%1}}").arg(i), valores.at(i - 1));
        } else {
            QStringList linhas;
            for (int i = 0; i < valores.size(); ++i)
                linhas << QStringLiteral("{{%1}} = %2").arg(i + 1).arg(valores.at(i));
            texto = QStringLiteral("Modelo: ") + modelo + QStringLiteral("\n\n")
                + linhas.join(QLatin1Char('\n'));
        }
    } else {
        QStringList linhas { QStringLiteral("✅ O servidor conferiu o pedido: o e-mail pode sair."), QString(),
            QStringLiteral("Para: ") + corpo.value(QLatin1String("destino")).toString() };
        const QString assunto = resposta.value(QLatin1String("assunto")).toString();
        if (!assunto.isEmpty())
            linhas << QStringLiteral("Assunto: ") + assunto;
        linhas << QString() << QStringLiteral("Com os dados:");
        // The values come from the editors as they stand now, not from corpo, and follow the order
        // of produto.campos.
        const QStringList usados = camposDoTipo();
        for (const Campo& c : produto.campos) {
            QWidget* editor = editores.value(c.chave);
            if (editor && usados.contains(c.chave))
                linhas << QStringLiteral("  ") + c.rotulo + QLatin1Char(' ') + valorMostrado(c, editor);
        }
        texto = linhas.join(QLatin1Char('\n'));
    }

    // Tested against the type in the request. Only "cobranca" gets these PIX lines; the other
    // billing kinds pass by.
    if (corpo.value(QLatin1String("tipo")).toString() == QLatin1String("cobranca")) {
        const QJsonObject dados = corpo.value(QLatin1String("dados")).toObject();
        if (dados.contains(QLatin1String("pix_copia_cola"))
            || dados.contains(QLatin1String("recebimento_cobranca_id"))) {
            // Data for a PIX is not enough to promise the link: the line appears only if the reply
            // has a "pix" object.
            if (resposta.value(QLatin1String("pix")).isObject())
                texto += QStringLiteral(
                    "\n\n💠 Vai com o link \"Pagar com PIX\" (QR Code e copia e cola), gerado no envio.");
        } else {
            texto.prepend(QStringLiteral("⚠ Sem o PIX: não há conta de recebimento com chave PIX para esta "
                                         "cobrança (cadastre em Contas de recebimento).\n\n"));
        }
    }

    // Each note goes to the very top, so the last one in the list ends up first, above the missing
    // PIX warning too.
    if (produto.notas)
        for (const QString& nota : produto.notas(resposta))
            texto.prepend(QStringLiteral("⚠ ") + nota + QStringLiteral("\n\n"));
    return texto;
}

// Makes the result box's lines and, after a WhatsApp send, may also rewrite the preview, which is
// why it is not const.
QStringList TesteAvisoDialog::linhasDoEnvio(
    int status, const QJsonObject& resposta, const QString& erroRede, bool whatsApp, const QJsonObject& corpo)
{
    QStringList linhas;
    // Read before the outcome is known, because a failed send may carry a notice number as well.
    const QString numero = ApiAvisos::textoDeId(resposta.value(QLatin1String("aviso_id")));
    // Both are required: a 200 whose "ok" is false or absent is reported as a failure.
    if (status == 200 && resposta.value(QLatin1String("ok")).toBool()) {
        if (whatsApp) {
            // Shows the message with the values this send returned, in place of those of the last
            // preview.
            if (resposta.value(QLatin1String("parametros")).isObject())
                textoPrevia->setPlainText(textoDaPrevia(resposta, corpo));
            linhas << QStringLiteral(
                "✅ Enviado! A Meta aceitou a mensagem (a entrega é confirmada depois, no servidor).");
            if (!numero.isEmpty())
                linhas << QStringLiteral("Número do aviso no servidor: ") + numero;
            const QString idMeta = resposta.value(QLatin1String("mensagem_id")).toString();
            if (!idMeta.isEmpty())
                linhas << QStringLiteral("ID da Meta: ") + idMeta;
        } else {
            linhas << QStringLiteral("✅ E-mail de teste enviado para ")
                    + corpo.value(QLatin1String("destino")).toString() + QLatin1Char('.')
                   << QStringLiteral(
                          "Confira a caixa de entrada (se não aparecer em alguns minutos, olhe também "
                          "a pasta de spam).");
            if (!numero.isEmpty())
                linhas << QStringLiteral("Número do aviso no servidor: ") + numero;
        }
        const QJsonObject pix = resposta.value(QLatin1String("pix")).toObject();
        const QString link = pix.value(QLatin1String("link")).toString();
        if (!link.isEmpty()) {
            QString linha = QStringLiteral("Link do PIX: ") + link;
            // The expiry is turned into local time before only its day is shown: 01:30 UTC on the
            // 2nd reads as the 1st at UTC-3. If it cannot be parsed, the link is shown without a
            // validity.
            const QDateTime expira
                = QDateTime::fromString(pix.value(QLatin1String("expira_em")).toString(), Qt::ISODateWithMs);
            if (expira.isValid())
                linha += QStringLiteral("  (vale até ")
                    + expira.toLocalTime().toString(QStringLiteral("dd/MM/yyyy")) + QLatin1Char(')');
            linhas << linha;
        } else if (corpo.value(QLatin1String("tipo")).toString() == QLatin1String("cobranca")) {
            // Said only for "cobranca"; for the other kinds a missing link is passed over in
            // silence.
            linhas << QStringLiteral("Saiu sem o link do PIX.");
        }
    } else {
        // Called without a check, so textoDeErro must be set; an empty std::function would throw
        // here.
        linhas << QStringLiteral("❌ ") + produto.textoDeErro(status, resposta, erroRede);
        if (!numero.isEmpty())
            linhas << QStringLiteral("Número do aviso no servidor: ") + numero;
    }
    if (produto.notas)
        for (const QString& nota : produto.notas(resposta))
            linhas << QStringLiteral("⚠ ") + nota;
    return linhas;
}
