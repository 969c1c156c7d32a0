#include "ui/Caixa.h"

#include <QAbstractButton>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace Caixa {
namespace {

struct Resposta {
    QMessageBox::StandardButton botao = QMessageBox::NoButton;
    QString texto;
};

struct Estado {
    bool teste = false;
    bool imprimir = false;
    QList<Resposta> respostas;
    QList<Registro> registros;
    QList<DialogoArquivo> dialogos;
};

Estado& estado()
{
    // Tests that start the program itself set ORVELA_CAIXAS_AUTOMATICAS: its
    // boxes are then answered as in test mode and written to the error output
    // (one "[Caixa]" line each), so no process ever waits for a click.
    static Estado e = [] {
        Estado n;
        n.imprimir = !qEnvironmentVariableIsEmpty("ORVELA_CAIXAS_AUTOMATICAS");
        n.teste = n.imprimir;
        return n;
    }();
    return e;
}

bool proximaResposta(Resposta* r)
{
    Estado& e = estado();
    if (e.respostas.isEmpty())
        return false;
    *r = e.respostas.takeFirst();
    return true;
}

void registrar(const QMessageBox& caixa)
{
    Registro reg;
    reg.icone = caixa.icon();
    reg.titulo = caixa.windowTitle();
    reg.texto = caixa.text();
    reg.informativo = caixa.informativeText();
    reg.detalhes = caixa.detailedText();
    reg.formato = caixa.textFormat();
    const auto botoes = caixa.buttons();
    for (QAbstractButton* b : botoes)
        reg.botoes << b->text();
    if (caixa.defaultButton())
        reg.padrao = caixa.defaultButton()->text();
    if (estado().imprimir)
        qInfo().noquote() << "[Caixa]" << reg.titulo << "|" << reg.texto;
    estado().registros << reg;
}

QAbstractButton* botaoDaResposta(const QMessageBox& caixa, const Resposta& r)
{
    if (r.botao != QMessageBox::NoButton)
        return caixa.button(r.botao);
    const auto botoes = caixa.buttons();
    for (QAbstractButton* b : botoes)
        if (b->text() == r.texto)
            return b;
    return nullptr;
}

QAbstractButton* escolherEmTeste(QMessageBox& caixa)
{
    registrar(caixa);
    const auto botoes = caixa.buttons();
    Resposta r;
    if (proximaResposta(&r))
        return botaoDaResposta(caixa, r);
    if (caixa.escapeButton())
        return caixa.escapeButton();
    if (caixa.defaultButton())
        return caixa.defaultButton();
    return botoes.size() == 1 ? botoes.first() : nullptr;
}

QString caminhoEmTeste(const QString& titulo, const QString& caminho, const QString& filtro)
{
    estado().dialogos << DialogoArquivo { titulo, caminho, filtro };
    Resposta r;
    return proximaResposta(&r) ? r.texto : QString();
}

// Where a file dialog starts: the place the screen proposes when it exists,
// else the home folder. Given a folder that does not exist, the dialog would
// open in the program's working folder with the folder's last name typed in
// its file-name box; a fresh account often has no documents folder yet. No
// folder is made. An empty proposal is left to the dialog.
QString pastaParaPropor(const QString& pasta)
{
    if (pasta.isEmpty())
        return pasta;
    const QFileInfo lugar(pasta);
    return lugar.isAbsolute() && lugar.exists() ? pasta : QDir::homePath();
}

// A save proposes a file name: it keeps its folder when that folder exists,
// and goes to the home folder otherwise.
QString caminhoParaPropor(const QString& caminho)
{
    if (caminho.isEmpty())
        return caminho;
    const QFileInfo arquivo(caminho);
    const QString pasta = arquivo.isAbsolute() ? pastaParaPropor(arquivo.absolutePath()) : QDir::homePath();
    return QDir(pasta).filePath(arquivo.fileName());
}

} // namespace

QAbstractButton* executar(QMessageBox& caixa)
{
    if (estado().teste)
        return escolherEmTeste(caixa);
    caixa.exec();
    return caixa.clickedButton();
}

void abrir(QMessageBox* caixa, std::function<void(QAbstractButton*)> aoTerminar)
{
    if (estado().teste) {
        registrar(*caixa);
        Resposta r;
        if (proximaResposta(&r)) {
            QPointer<QAbstractButton> botao = botaoDaResposta(*caixa, r);
            QTimer::singleShot(0, caixa, [caixa, botao, aoTerminar] {
                aoTerminar(botao.data());
                caixa->deleteLater();
            });
            return;
        }
    }
    QObject::connect(caixa, &QDialog::finished, caixa, [caixa, aoTerminar] {
        aoTerminar(caixa->clickedButton());
        caixa->deleteLater();
    });
    caixa->open();
}

QMessageBox::StandardButton mostrar(QWidget* pai, QMessageBox::Icon icone, const QString& titulo,
    const QString& texto, QMessageBox::StandardButtons botoes, QMessageBox::StandardButton padrao)
{
    QMessageBox caixa(icone, titulo, texto, botoes, pai);
    // These texts carry names and file names typed by people and texts sent
    // by servers; read as rich text, a "<" in them would become markup.
    caixa.setTextFormat(Qt::PlainText);
    if (padrao != QMessageBox::NoButton)
        caixa.setDefaultButton(padrao);
    if (!pai)
        caixa.setWindowModality(Qt::ApplicationModal);
    QAbstractButton* b = executar(caixa);
    return b ? caixa.standardButton(b) : QMessageBox::NoButton;
}

void informacao(QWidget* pai, const QString& titulo, const QString& texto)
{
    mostrar(pai, QMessageBox::Information, titulo, texto);
}

void aviso(QWidget* pai, const QString& titulo, const QString& texto)
{
    mostrar(pai, QMessageBox::Warning, titulo, texto);
}

void critico(QWidget* pai, const QString& titulo, const QString& texto)
{
    mostrar(pai, QMessageBox::Critical, titulo, texto);
}

bool perguntar(QWidget* pai, const QString& titulo, const QString& texto, bool padraoSim)
{
    return mostrar(pai, QMessageBox::Question, titulo, texto, QMessageBox::Yes | QMessageBox::No,
               padraoSim ? QMessageBox::Yes : QMessageBox::No)
        == QMessageBox::Yes;
}

QString arquivoParaAbrir(QWidget* pai, const QString& titulo, const QString& pasta, const QString& filtro)
{
    const QString inicio = pastaParaPropor(pasta);
    if (estado().teste)
        return caminhoEmTeste(titulo, inicio, filtro);
    return QFileDialog::getOpenFileName(pai, titulo, inicio, filtro);
}

QStringList arquivosParaAbrir(
    QWidget* pai, const QString& titulo, const QString& pasta, const QString& filtro)
{
    const QString inicio = pastaParaPropor(pasta);
    if (estado().teste)
        return caminhoEmTeste(titulo, inicio, filtro).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return QFileDialog::getOpenFileNames(pai, titulo, inicio, filtro);
}

QString arquivoParaSalvar(
    QWidget* pai, const QString& titulo, const QString& caminhoSugerido, const QString& filtro)
{
    const QString proposto = caminhoParaPropor(caminhoSugerido);
    if (estado().teste)
        return caminhoEmTeste(titulo, proposto, filtro);
    return QFileDialog::getSaveFileName(pai, titulo, proposto, filtro);
}

void ativarModoTeste()
{
    estado().teste = true;
}

void responder(QMessageBox::StandardButton botao)
{
    estado().respostas << Resposta { botao, QString() };
}

void responder(const QString& textoOuCaminho)
{
    estado().respostas << Resposta { QMessageBox::NoButton, textoOuCaminho };
}

QList<Registro> mostradas()
{
    QList<Registro> r;
    r.swap(estado().registros);
    return r;
}

QList<DialogoArquivo> dialogosDeArquivo()
{
    QList<DialogoArquivo> r;
    r.swap(estado().dialogos);
    return r;
}

void limpar()
{
    estado().respostas.clear();
    estado().registros.clear();
    estado().dialogos.clear();
}

} // namespace Caixa
