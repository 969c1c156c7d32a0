/*
 * Builds the whole About box in its constructor: a header with the version numbers, a scrolling
 * list of components and a centred row of buttons. The values are filled into the HTML at that
 * moment, so they stay as they were when the box was built. The buttons lead to Qt's own
 * information box, to abrirLicencas or to closing the dialog.
 */
#include "shell/SobreDialog.h"

#include "app/Relogio.h"
#include "db/DbLocal.h"
#include "shell/DialogoNaTela.h"
#include "ui/Caixa.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const char* const kMarca = "Dolvek";

// Stored as UTF-8 bytes, so it must be read with fromUtf8 or the accents break. %1 takes the Qt
// version; another percent sign followed by a digit would be read as a placeholder too.
const char* const kComponentes
    = "<p>O Orvela usa os componentes de código aberto abaixo. Os textos completos das licenças estão na "
      "pasta "
      "<b>licencas</b>, junto do programa (botão \"Ver licenças\").</p>"
      "<p><b>Qt %1</b>: interface, rede e banco de dados local.<br>"
      "Licença: GNU LGPL versão 3 (os textos completos da LGPL-3.0 e da GPL-3.0 estão na pasta licencas). "
      "O Qt fica em bibliotecas compartilhadas separadas, que podem ser trocadas por outras versões "
      "compatíveis.<br>"
      "Código-fonte: <a href='https://www.qt.io/download-open-source'>qt.io/download-open-source</a> · "
      "<a href='https://www.qt.io/licensing/open-source-lgpl-obligations'>obrigações da LGPL</a></p>"
      "<p><b>SQLite</b>: banco de dados local (incluído no Qt).<br>"
      "Domínio público. <a href='https://www.sqlite.org/copyright.html'>sqlite.org/copyright.html</a></p>"
      "<p><b>libsodium</b>: criptografia do prontuário e do backup.<br>"
      "Licença: ISC. <a href='https://libsodium.org'>libsodium.org</a></p>"
      "<p><b>QR Code generator library</b>: QR Code do PIX.<br>"
      "Licença: MIT. <a href='https://www.nayuki.io/page/qr-code-generator-library'>"
      "nayuki.io/page/qr-code-generator-library</a></p>"
      "<p>A edição para Windows leva também as bibliotecas de execução do MinGW-w64 (libgcc, libstdc++ e "
      "winpthreads: GPL com a exceção da biblioteca de execução do GCC, e licenças permissivas), o "
      "renderizador por software do projeto Mesa (opengl32sw.dll, licença MIT) e o D3Dcompiler_47.dll "
      "(componente redistribuível da Microsoft).</p>";

} // namespace

SobreDialog::SobreDialog(QWidget* parent)
    : QDialog(parent)
{
    DialogoNaTela::manterNaTela(this);
    setWindowTitle(QStringLiteral("Sobre o Orvela"));
    setMinimumSize(560, 520);
    auto* layout = new QVBoxLayout(this);

    auto* cabecalho = new QLabel(this);
    cabecalho->setTextFormat(Qt::RichText);
    cabecalho->setObjectName(QStringLiteral("cabecalhoSobre"));
    // One arg call with four values replaces them in a single pass, so a percent sign inside a
    // value is not taken for a placeholder. The maker's name is escaped because the label renders
    // HTML.
    cabecalho->setText(
        QStringLiteral("<h2>Orvela</h2><p>Versão %1<br>© %2 %3<br>"
                       "<span style='color:gray;'>Versão do banco de dados: %4</span></p>")
            .arg(QStringLiteral(ORVELA_VERSAO), QString::number(Relogio::hoje().year()),
                QString::fromUtf8(kMarca).toHtmlEscaped(), QString::number(DbLocal::versaoAtual())));
    layout->addWidget(cabecalho);

    auto* componentes = new QTextBrowser(this);
    // Without this the browser would try to load a clicked link in itself, in place of the
    // component list.
    componentes->setOpenExternalLinks(true);
    // qVersion gives the version of the Qt library loaded at run time, which can differ from the
    // one compiled against when the shared libraries are exchanged.
    componentes->setHtml(QString::fromUtf8(kComponentes).arg(QString::fromLatin1(qVersion())));
    layout->addWidget(componentes, 1);

    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    auto* sobreQt = new QPushButton(QStringLiteral("Sobre o Qt"), this);
    sobreQt->setToolTip(QStringLiteral("Informações oficiais do Qt e da licença dele"));
    connect(sobreQt, &QPushButton::clicked, this,
        [this] { QMessageBox::aboutQt(this, QStringLiteral("Sobre o Qt")); });
    botoes->addWidget(sobreQt);
    auto* licencas = new QPushButton(QStringLiteral("Ver licenças"), this);
    licencas->setToolTip(QStringLiteral("Abre a pasta com os textos completos das licenças"));
    connect(licencas, &QPushButton::clicked, this, &SobreDialog::abrirLicencas);
    botoes->addWidget(licencas);
    botoes->addSpacing(20);
    auto* fechar = new QPushButton(QStringLiteral("Fechar"), this);
    connect(fechar, &QPushButton::clicked, this, &QDialog::accept);
    botoes->addWidget(fechar);
    botoes->addStretch();
    layout->addLayout(botoes);
    // Default button and focus together let both Enter and Space close the box as soon as it
    // opens; otherwise the focus would start on an earlier widget.
    fechar->setDefault(true);
    fechar->setFocus();
}

void SobreDialog::abrirLicencas()
{
    // Built from the executable's folder, not the working directory, so the way the program was
    // started does not change the path.
    const QString pasta = QCoreApplication::applicationDirPath() + QStringLiteral("/licencas");
    if (QDir(pasta).exists()) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(pasta));
        return;
    }
    Caixa::informacao(this, QStringLiteral("Licenças"),
        QStringLiteral("A pasta \"licencas\" não foi encontrada junto do programa:\n") + pasta);
}
