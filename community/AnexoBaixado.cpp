#include "community/AnexoBaixado.h"

#include "community/ForumApi.h"
#include "records/Documentos.h"
#include "ui/Caixa.h"

#include <QDir>
#include <QPointer>
#include <QSaveFile>
#include <QStandardPaths>
#include <QWidget>

#include <functional>

namespace AnexoBaixado {

namespace {

const QString kAnexo = QStringLiteral("Anexo");

// Downloads attachment `id` and hands its verified bytes to `usar` with the
// page still there; a failed download is shown instead.
void baixar(QWidget* pagina, const Origem& origem, const QString& id,
    std::function<void(QWidget* pagina, const QByteArray& dados)> usar)
{
    QPointer<QWidget> viva(pagina);
    ForumApi::baixarAnexo(
        origem.rede, id,
        [viva, usar](const QByteArray& dados, const QString& erro) {
            if (!viva)
                return;
            if (erro.isEmpty())
                usar(viva, dados);
            else
                Caixa::aviso(viva, kAnexo, erro);
        },
        origem.caminhoBase);
}

} // namespace

void abrir(QWidget* pagina, const Origem& origem, const QString& id, const QString& nome)
{
    // Only the accepted types reach the desktop's default program: another
    // name could hand it something that runs.
    if (!ForumApi::tipoDeAnexoAceito(nome)) {
        Caixa::aviso(pagina, kAnexo,
            QStringLiteral("Este anexo não é PDF nem imagem (JPG, PNG) e não pode ser aberto daqui. Use \"")
                + origem.botaoSalvar + QStringLiteral("\" para guardar o arquivo."));
        return;
    }
    baixar(pagina, origem, id, [nome](QWidget* viva, const QByteArray& dados) {
        QString erro;
        if (!Documentos::abrirComProgramaPadrao(nome, dados, &erro))
            Caixa::aviso(viva, kAnexo, erro);
    });
}

void salvar(QWidget* pagina, const Origem& origem, const QString& id, const QString& nome)
{
    const QString sugerido = QDir(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation))
                                 .filePath(Documentos::nomeSeguro(nome));
    const QString caminho
        = Caixa::arquivoParaSalvar(pagina, QStringLiteral("Salvar anexo"), sugerido, QString());
    if (caminho.isEmpty())
        return;
    baixar(pagina, origem, id, [caminho](QWidget* viva, const QByteArray& dados) {
        // Written whole or not at all: a half file never takes the name.
        QSaveFile arquivo(caminho);
        if (!arquivo.open(QIODevice::WriteOnly) || arquivo.write(dados) != dados.size()
            || !arquivo.commit()) {
            Caixa::aviso(viva, kAnexo, QStringLiteral("Não foi possível gravar o arquivo nesse local."));
            return;
        }
        Caixa::informacao(
            viva, kAnexo, QStringLiteral("Anexo salvo em:\n") + QDir::toNativeSeparators(caminho));
    });
}

} // namespace AnexoBaixado
