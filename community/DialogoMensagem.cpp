/*
 * Runs the message dialog and, once it is accepted, copies title, text and attachments back to the
 * caller. The text box comes from editorComContador, which enforces the limit and updates the
 * counter on each change. dialogoMensagem fills the fields, takes the snapshot for the discard
 * question and then blocks in exec(); the OK handler validates and is the only way to accept. The
 * caller's strings and array stay untouched until that has happened.
 */
#include "community/DialogoMensagem.h"

#include "community/AnexosEditor.h"
#include "community/DialogoDescartavel.h"
#include "shell/DialogoNaTela.h"
#include "ui/Caixa.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QVBoxLayout>

namespace {

const QString kAvisoPrivacidade
    = QStringLiteral("🔒 Não inclua informações que permitam identificar pacientes (nome, iniciais, escola, "
                     "local de trabalho, cidade com idade, datas).");

} // namespace

// The limit is enforced after the change, so typing, pasting and setPlainText are all covered.
// With a limit of 5000, a paste reaching 5003 units is cut to 5000, or to 4999 if the cut would
// split a pair. The connection ends when either widget is destroyed.
QPlainTextEdit* editorComContador(int limite, QLabel* contador, QWidget* pai)
{
    auto* editor = new QPlainTextEdit(pai);
    contador->setText(QStringLiteral("0 / %1").arg(limite));
    contador->setStyleSheet(QStringLiteral("color: palette(mid);"));
    QObject::connect(editor, &QPlainTextEdit::textChanged, contador, [editor, contador, limite] {
        QString t = editor->toPlainText();
        if (t.size() > limite) {
            t.truncate(limite);
            // A cut between the halves of a surrogate pair would leave half a
            // character behind.
            if (!t.isEmpty() && t.back().isHighSurrogate())
                t.chop(1);
            // Without the blocker, setPlainText would emit textChanged and enter this handler
            // again. The counter is still right because it is set below from the cut text.
            const QSignalBlocker bloqueio(editor);
            editor->setPlainText(t);
            // setPlainText leaves the cursor at the start, and typing would continue there.
            editor->moveCursor(QTextCursor::End);
        }
        contador->setText(QStringLiteral("%1 / %2").arg(t.size()).arg(limite));
    });
    return editor;
}

// `texto` must not be null, as it is read and written without a check; `titulo`, `nam` and
// `anexos` may be.
bool dialogoMensagem(QWidget* pai, const QString& tituloJanela, QString* titulo, QString* texto,
    QNetworkAccessManager* nam, QJsonArray* anexos, bool textoOpcional)
{
    // Cancelling or closing after typing asks first: the text would be lost.
    DialogoDescartavel dialogo(pai);
    dialogo.setWindowTitle(tituloJanela);
    DialogoNaTela::dimensionar(&dialogo, QSize(640, 460));
    auto* layout = new QVBoxLayout(&dialogo);

    QLineEdit* campoTitulo = nullptr;
    if (titulo) {
        layout->addWidget(new QLabel(QStringLiteral("Título do assunto:"), &dialogo));
        campoTitulo = new QLineEdit(&dialogo);
        campoTitulo->setMaxLength(120);
        campoTitulo->setPlaceholderText(QStringLiteral("ex.: Autismo em crianças"));
        campoTitulo->setText(*titulo);
        layout->addWidget(campoTitulo);
        layout->addWidget(new QLabel(QStringLiteral("Mensagem de abertura:"), &dialogo));
    } else {
        layout->addWidget(new QLabel(QStringLiteral("Mensagem:"), &dialogo));
    }
    auto* contador = new QLabel(&dialogo);
    QPlainTextEdit* campoTexto = editorComContador(5000, contador, &dialogo);
    // The counter is already connected, so the initial text is counted and, if longer than 5000
    // units, cut here.
    campoTexto->setPlainText(*texto);
    layout->addWidget(campoTexto, 1);

    auto* linha = new QHBoxLayout;
    auto* aviso = new QLabel(kAvisoPrivacidade, &dialogo);
    aviso->setWordWrap(true);
    aviso->setStyleSheet(QStringLiteral("color: palette(mid); font-size: 11px;"));
    linha->addWidget(aviso, 1);
    linha->addWidget(contador);
    layout->addLayout(linha);

    AnexosEditor* faixa = nullptr;
    if (nam && anexos) {
        faixa = new AnexosEditor(nam, &dialogo);
        // Chips for the existing records are added first, then one refresh updates the status line
        // and button for the whole strip.
        for (const QJsonValue& a : std::as_const(*anexos))
            faixa->adicionarChip(a.toObject());
        faixa->atualizar();
        layout->addWidget(faixa);
    }

    auto* botoes = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialogo);
    botoes->button(QDialogButtonBox::Ok)
        ->setText(titulo ? QStringLiteral("Publicar") : QStringLiteral("Salvar"));
    botoes->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
    layout->addWidget(botoes);
    QObject::connect(botoes, &QDialogButtonBox::rejected, &dialogo, &QDialog::reject);
    // OK is not wired straight to accept(): each failed check returns and leaves the dialog open
    // with the typed work. Capturing locals by reference works because exec() keeps this function
    // running while the handler can be called.
    QObject::connect(botoes, &QDialogButtonBox::accepted, &dialogo, [&] {
        if (campoTitulo && campoTitulo->text().trimmed().isEmpty()) {
            Caixa::aviso(&dialogo, tituloJanela, QStringLiteral("Informe o título do assunto."));
            campoTitulo->setFocus();
            return;
        }
        // Text made only of blanks counts as empty, unless the caller allows a message without
        // text.
        if (!textoOpcional && campoTexto->toPlainText().trimmed().isEmpty()) {
            Caixa::aviso(&dialogo, tituloJanela, QStringLiteral("Escreva a mensagem."));
            campoTexto->setFocus();
            return;
        }
        // Records are collected right after the dialog closes, so an upload still running would be
        // left out of the message.
        if (faixa && faixa->enviando() >= 1) {
            Caixa::informacao(&dialogo, tituloJanela, QStringLiteral("Aguarde terminar o envio dos anexos."));
            return;
        }
        dialogo.accept();
    });
    // Must follow the filling of the fields: text that was there from the start then does not
    // count as typed work, and closing an untouched edit asks nothing.
    dialogo.marcarInicio();
    if (campoTitulo)
        campoTitulo->setFocus();
    else
        campoTexto->setFocus();

    // Cancelling also deletes the attachments that came in through `anexos`, since they are chips
    // of the strip like the new ones. Uploads still running are deleted as they arrive.
    if (dialogo.exec() != QDialog::Accepted) {
        if (faixa)
            faixa->limpar(true);
        return false;
    }
    // Without a strip, which happens when `anexos` is given but `nam` is null, the caller's array
    // becomes empty.
    if (anexos)
        *anexos = faixa ? faixa->registros() : QJsonArray();
    // `campoTitulo` exists only when `titulo` was given, so this test also guards the pointer
    // written to.
    if (campoTitulo)
        *titulo = campoTitulo->text().trimmed();
    *texto = campoTexto->toPlainText().trimmed();
    return true;
}
