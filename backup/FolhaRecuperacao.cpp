/*
 * Asks for the backup password and hands over the recovery key, on screen, through the clipboard
 * and as a printable PDF. The password dialog re-runs one pure check on both fields at each edit
 * and lets its OK button follow the verdict. The recovery dialog encodes the key once and uses
 * that same text for the label, the clipboard and the sheet; its HTML is built first, then
 * rendered in memory and written to disk. Its controls open in sequence: save or copy, then the
 * tick box, then the button that ends it. Both dialogs block their caller in a local event loop.
 */
#include "backup/FolhaRecuperacao.h"

#include "app/Relogio.h"
#include "backup/ChaveRecuperacao.h"
#include "backup/EstadoBackup.h"
#include "db/ArquivosPrivados.h"
#include "shell/DialogoNaTela.h"
#include "ui/Caixa.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QDateTime>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPageLayout>
#include <QPdfWriter>
#include <QPushButton>
#include <QStandardPaths>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>

namespace BackupNuvem {
namespace {

// In QString units (UTF-16), so a character outside the basic plane, such as many emoji, counts as
// two. The hint and the introduction text both take the number from here.
constexpr int kMinimoSenha = 10;

// Rich text is the default because most captions carry markup; a caption without any passes
// PlainText.
QLabel* rotulo(const QString& texto, QWidget* pai, Qt::TextFormat formato = Qt::RichText)
{
    auto* l = new QLabel(texto, pai);
    l->setTextFormat(formato);
    l->setWordWrap(true);
    return l;
}

// Plain text, so that no character of the value is read as markup, and selectable with the mouse,
// so that it can be copied by hand.
QLabel* valorFixo(const QString& texto, QWidget* pai)
{
    auto* l = new QLabel(texto, pai);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    f.setPointSizeF(f.pointSizeF() + 3);
    l->setFont(f);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

} // namespace

// Judges the two fields in a fixed order: empty, too short, not repeated yet, equal, different.
// `pode` must not be null; it is written on every path and is true only for equal passwords of
// sufficient length. Seven characters in the first field give "Faltam 3" whatever the second
// holds; ten with an empty second field ask for the repetition instead of reporting a mismatch.
QString dicaDaSenha(const QString& primeira, const QString& segunda, bool* pode)
{
    *pode = false;
    const int n = primeira.size();
    if (n == 0)
        return QString();
    if (n < kMinimoSenha)
        return QStringLiteral("<span style='color:#b08900;'>Faltam %1 caractere(s).</span>").arg(kMinimoSenha - n);
    if (segunda.isEmpty())
        return QStringLiteral("<span style='color:gray;'>Agora repita a senha no segundo campo.</span>");
    if (primeira == segunda) {
        *pode = true;
        return QStringLiteral("<span style='color:#2f9e44;'>✓ As senhas conferem.</span>");
    }
    return QStringLiteral("<span style='color:#d64545;'>As senhas não são iguais.</span>");
}

// Returns true with the password in `senha` only when the dialog is accepted; on cancel or Escape
// it returns false and leaves `senha` untouched.
bool pedirSenhaBackup(QWidget* parent, QString* senha)
{
    QDialog d(parent);
    DialogoNaTela::manterNaTela(&d);
    d.setWindowTitle(QStringLiteral("Senha de backup"));
    auto* v = new QVBoxLayout(&d);
    v->setSizeConstraint(QLayout::SetMinimumSize);
    QLabel* intro = rotulo(QStringLiteral("Crie uma <b>senha de backup</b>, com pelo menos %1 caracteres.<br><br>Ela "
                                          "(ou a folha de recuperação, que vem a seguir) será pedida para abrir os "
                                          "backups num computador novo.")
                               .arg(kMinimoSenha),
        &d, Qt::AutoText);
    intro->setMinimumWidth(520);
    v->addWidget(intro);
    QLabel* alerta = rotulo(QStringLiteral("⚠ <b>Esta não é a senha do sistema.</b> Se você perder a senha de backup "
                                           "<b>e</b> a folha de recuperação, ninguém (nem a equipe do Orvela) "
                                           "consegue abrir os backups. Anote-a em lugar seguro."),
        &d);
    alerta->setStyleSheet(QStringLiteral("QLabel { background: rgba(230, 170, 0, 0.14); border: 1px solid rgba(230, "
                                         "170, 0, 0.5); border-radius: 8px; padding: 8px 10px; }"));
    v->addWidget(alerta);

    auto* form = new QFormLayout;
    auto* campo1 = new QLineEdit(&d);
    auto* campo2 = new QLineEdit(&d);
    campo1->setObjectName(QStringLiteral("senha"));
    campo2->setObjectName(QStringLiteral("repetir"));
    campo1->setEchoMode(QLineEdit::Password);
    campo2->setEchoMode(QLineEdit::Password);
    auto* mostrar = new QCheckBox(QStringLiteral("Mostrar a senha"), &d);
    form->addRow(QStringLiteral("Senha de backup:"), campo1);
    form->addRow(QStringLiteral("Repita a senha:"), campo2);
    form->addRow(QString(), mostrar);
    v->addLayout(form);
    // Starts empty and is filled by dicaDaSenha, whose answers are coloured spans, hence the rich
    // text label.
    QLabel* dica = rotulo(QString(), &d);
    dica->setObjectName(QStringLiteral("dica"));
    v->addWidget(dica);
    auto* botoes = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
    QPushButton* continuar = botoes->button(QDialogButtonBox::Ok);
    continuar->setText(QStringLiteral("Continuar"));
    // Has to be switched off by hand: the check runs only when a field changes, so nothing has
    // judged the empty fields yet. While it is off, Enter cannot accept the dialog either.
    continuar->setEnabled(false);
    botoes->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
    v->addWidget(botoes);
    QObject::connect(botoes, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    QObject::connect(botoes, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    QObject::connect(mostrar, &QCheckBox::toggled, &d, [campo1, campo2](bool ver) {
        campo1->setEchoMode(ver ? QLineEdit::Normal : QLineEdit::Password);
        campo2->setEchoMode(ver ? QLineEdit::Normal : QLineEdit::Password);
    });
    // The only place that enables the button, so whatever gets accepted has passed dicaDaSenha
    // with the texts as they stand.
    const auto avaliar = [campo1, campo2, dica, continuar] {
        bool pode = false;
        dica->setText(dicaDaSenha(campo1->text(), campo2->text(), &pode));
        continuar->setEnabled(pode);
    };
    // Both fields are watched, since editing the first after the second was repeated can break a
    // match already found.
    QObject::connect(campo1, &QLineEdit::textChanged, &d, avaliar);
    QObject::connect(campo2, &QLineEdit::textChanged, &d, avaliar);
    campo1->setFocus();
    if (d.exec() != QDialog::Accepted)
        return false;
    *senha = campo1->text();
    // Comes after the copy into `senha`. Clearing fires textChanged, so the check runs again and
    // disables the button, which no longer matters once the dialog has been accepted.
    campo1->clear();
    campo2->clear();
    return true;
}

// Builds the sheet's HTML. The name, the ID and the key are escaped here, so callers pass them
// raw; `geradaEm` goes in as it is and must hold no markup.
QString htmlDaFolha(const QString& nome, const QString& geradaEm, const QString& idSistema, const QString& chave)
{
    // The four values go into one arg() call, which replaces all the places in a single pass: a
    // name that contains "%3" stays as typed instead of receiving the ID.
    return QStringLiteral(
        "\n<h1 style=\"font-size:20pt;\">Orvela — Folha de recuperação do backup</h1>\n"
        "<p>Consultório: <b>%1</b><br>Gerada em: %2</p>\n"
        "<hr>\n"
        "<p style=\"font-size:13pt;\">ID Sistema:</p>\n"
        "<p style=\"font-size:22pt; font-family:monospace;\"><b>%3</b></p>\n"
        "<p style=\"font-size:13pt;\">Chave de recuperação:</p>\n"
        "<p style=\"font-size:16pt; font-family:monospace;\"><b>%4</b></p>\n"
        "<hr>\n"
        "<h2 style=\"font-size:14pt;\">Para que serve</h2>\n"
        "<p>Com o <b>ID Sistema</b> e esta <b>chave</b> (ou a sua senha de backup), você recupera os\n"
        "    backups do consultório num computador novo: instale o Orvela, escolha\n"
        "    <b>\"Já possuo um ID\"</b> e informe os dados acima.</p>\n"
        "<h2 style=\"font-size:14pt;\">Guarde com cuidado</h2>\n"
        "<p>• Os backups são cifrados no seu computador. <b>Nem a equipe do Orvela consegue\n"
        "    abri-los</b>, e por isso também não consegue recuperar esta chave para você.<br>\n"
        "    • Se esquecer a senha de backup e perder esta folha, os backups não poderão ser abertos.<br>\n"
        "    • Guarde esta folha em lugar seguro, longe do computador (por exemplo, junto com documentos\n"
        "    importantes). Quem tiver esta folha consegue abrir os seus backups.</p>\n")
        .arg(nome.toHtmlEscaped(), geradaEm, idSistema.toHtmlEscaped(), chave.toHtmlEscaped());
}

// Renders the whole PDF in memory before touching the disk, so a failed rendering leaves whatever
// stands at `caminho` as it was.
bool gravarFolhaPdf(const QString& caminho, const QString& html, QString* erro)
{
    QByteArray bytes;
    {
        // The inner block destroys the document, the writer and the buffer, in that order, before
        // `bytes` is examined. The buffer is declared first so that it outlives the writer that
        // outputs to it.
        QBuffer saida(&bytes);
        saida.open(QIODevice::WriteOnly);
        QPdfWriter pdf(&saida);
        pdf.setPageSize(QPageSize(QPageSize::A4));
        // Set before the page area is computed below, because that area is measured in pixels at
        // this resolution.
        pdf.setResolution(300);
        pdf.setTitle(QStringLiteral("Orvela - Folha de recuperação do backup"));
        QTextDocument documento;
        documento.setHtml(html);
        const QRect area = pdf.pageLayout().paintRectPixels(pdf.resolution());
        // QRect's right() and bottom() name the last pixel inside, hence the + 1: left 0 and right
        // 99 make a width of 100.
        documento.setPageSize(QSizeF(area.right() - area.left() + 1, area.bottom() - area.top() + 1));
        documento.print(&pdf);
    }
    // Buffer and writer report nothing here, so the PDF signature at the start is the test that
    // something was produced; an empty result fails it too.
    if (!bytes.startsWith("%PDF")) {
        if (erro)
            *erro = QStringLiteral("Não foi possível gerar o PDF.");
        return false;
    }
    return ArquivosPrivados::gravar(caminho, bytes, erro);
}

// Returns once the user has confirmed keeping the sheet, or when the dialog closes while the
// process is ending for a restart.
void mostrarFolhaRecuperacao(QWidget* parent, const QByteArray& chaveRecuperacao)
{
    const QString id = lerCampoCadastro("id_sistema").trimmed();
    const QString chave = codificarChaveRecuperacao(chaveRecuperacao);

    QDialog d(parent);
    DialogoNaTela::manterNaTela(&d);
    d.setWindowTitle(QStringLiteral("Folha de recuperação"));
    // Takes away the window's close button; Escape still rejects the dialog, which the loop at the
    // end deals with.
    d.setWindowFlags(d.windowFlags() & ~Qt::WindowCloseButtonHint);
    auto* v = new QVBoxLayout(&d);
    v->setSizeConstraint(QLayout::SetMinimumSize);
    QLabel* alerta = rotulo(QStringLiteral("⚠ <b>Guarde estes dados agora.</b> A chave de recuperação aparece <b>só "
                                           "esta vez</b>: ela não fica guardada em lugar nenhum, nem neste "
                                           "computador, nem no servidor."),
        &d);
    alerta->setMinimumWidth(560);
    alerta->setStyleSheet(QStringLiteral("QLabel { background: rgba(214, 69, 69, 0.10); border: 1px solid rgba(214, "
                                         "69, 69, 0.45); border-radius: 8px; padding: 8px 10px; }"));
    v->addWidget(alerta);
    v->addWidget(rotulo(QStringLiteral("<b>1.</b> Salve a folha em PDF e imprima (ou copie a chave).<br><b>2.</b> "
                                       "Guarde num lugar seguro, <b>fora deste computador</b> (se ele quebrar ou for "
                                       "roubado, é a folha que traz os seus dados de volta).<br><b>3.</b> Confirme "
                                       "abaixo."),
        &d));
    v->addWidget(rotulo(QStringLiteral("ID Sistema:"), &d, Qt::PlainText));
    v->addWidget(valorFixo(id, &d));
    v->addWidget(rotulo(QStringLiteral("Chave de recuperação:"), &d, Qt::PlainText));
    v->addWidget(valorFixo(chave, &d));

    auto* linha = new QHBoxLayout;
    auto* pdf = new QPushButton(QStringLiteral("Salvar a folha em PDF (para imprimir)"), &d);
    auto* copiar = new QPushButton(QStringLiteral("Copiar a chave"), &d);
    // Buttons in a dialog are auto-default unless told otherwise; with this off, Enter does not
    // trigger saving or copying.
    pdf->setAutoDefault(false);
    copiar->setAutoDefault(false);
    linha->addWidget(pdf);
    linha->addWidget(copiar);
    v->addLayout(linha);
    auto* guardei = new QCheckBox(QStringLiteral("Guardei a folha de recuperação em lugar seguro"), &d);
    guardei->setEnabled(false);
    guardei->setToolTip(QStringLiteral("Primeiro salve a folha em PDF ou copie a chave."));
    v->addWidget(guardei);
    auto* concluir = new QPushButton(QStringLiteral("Concluir"), &d);
    concluir->setEnabled(false);
    v->addWidget(concluir, 0, Qt::AlignRight);

    // Called only after a copy or a written PDF, so the tick box cannot be reached before one of
    // the two has happened.
    const auto liberar = [guardei] {
        guardei->setEnabled(true);
        guardei->setToolTip(QString());
    };
    // Follows the tick both ways: removing it disables the button again.
    QObject::connect(guardei, &QCheckBox::toggled, concluir, &QPushButton::setEnabled);
    QObject::connect(concluir, &QPushButton::clicked, &d, &QDialog::accept);
    QObject::connect(copiar, &QPushButton::clicked, &d, [=] {
        QGuiApplication::clipboard()->setText(QStringLiteral("ID Sistema: %1\nChave de recuperação: %2").arg(id, chave));
        copiar->setText(QStringLiteral("Copiado!"));
        liberar();
    });
    // The dialog is captured by reference because it cannot be copied; it outlives the connection,
    // which has it as context.
    QObject::connect(pdf, &QPushButton::clicked, &d, [=, &d] {
        const QString caminho = Caixa::arquivoParaSalvar(&d, QStringLiteral("Salvar a folha de recuperação"),
            QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                .filePath(QStringLiteral("Orvela - Folha de recuperacao - %1.pdf").arg(id)),
            QStringLiteral("PDF (*.pdf)"));
        // An empty path means the file choice was cancelled: no message, and the tick box stays as
        // it was.
        if (caminho.isEmpty())
            return;
        const QString nome = lerCampoCadastro("nome").trimmed();
        // The quotes in the format keep "às" and the middle "h" literal; unquoted, their letters
        // would be read as seconds and hours. Five past two in the afternoon comes out as "14h05".
        const QString html = htmlDaFolha(nome,
            Relogio::agora().toString(QStringLiteral("dd/MM/yyyy 'às' HH'h'mm")), id, chave);
        if (!gravarFolhaPdf(caminho, html) || !QFileInfo::exists(caminho)) {
            Caixa::aviso(&d, QStringLiteral("Folha de recuperação"), QStringLiteral("Não foi possível gerar o PDF."));
            return;
        }
        // Opening the file is a convenience: its result is not looked at, and the tick box is
        // released because the file exists.
        QDesktopServices::openUrl(QUrl::fromLocalFile(caminho));
        liberar();
    });
    // The loop below runs the same dialog object again, so a tick box already released stays
    // released. The restart flag is never cleared once set, so during a restart the first
    // rejection ends the loop instead of holding the process open.
    pdf->setFocus();
    // Escape or any other way out shows it again: the key appears only now.
    while (d.exec() != QDialog::Accepted && !reiniciando()) {
    }
}

} // namespace BackupNuvem
