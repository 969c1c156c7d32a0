/*
 * Shows the tax reform notice when the configuration says it is due and acts on the button
 * clicked. One Config object is loaded, asked, changed in memory and saved whole, so fields not
 * touched here go back as they were read. Updating and declining for good both set
 * reforma_2027_respondida; postponing saves nothing.
 */
#include "nfse_ui/AvisoReforma.h"

#include "nfse/NfseConfig.h"
#include "ui/Caixa.h"

#include <QMessageBox>
#include <QPushButton>

namespace Nfse {

void avisoReforma2027(QWidget* pai)
{
    Config config = carregarConfig();
    if (!config.precisaAvisoReforma())
        return;
    QMessageBox caixa(QMessageBox::Information, QStringLiteral("Nota fiscal — reforma tributária"),
        QStringLiteral(
            "<b>A partir de janeiro de 2027 a nota fiscal precisa das informações do IBS/CBS.</b><br><br>"
            "Os novos valores são:<br>&nbsp;&nbsp;• NBS: <b>1.2301.98.00</b><br>&nbsp;&nbsp;• CST: "
            "<b>200</b><br>&nbsp;&nbsp;• cClassTrib: <b>200029</b><br>&nbsp;&nbsp;• IBS: <b>0,04%</b><br>"
            "&nbsp;&nbsp;• CBS: <b>3,48%</b><br><br>Atualizar a configuração da nota fiscal com estes "
            "valores agora?"),
        QMessageBox::NoButton, pai);
    caixa.setTextFormat(Qt::RichText);
    caixa.setInformativeText(
        QStringLiteral("Dá para conferir ou mudar depois em Meu Cadastro → Nota fiscal."));
    QPushButton* atualizar = caixa.addButton(QStringLiteral("Atualizar agora"), QMessageBox::AcceptRole);
    caixa.addButton(QStringLiteral("Depois"), QMessageBox::RejectRole);
    QPushButton* nuncaMais
        = caixa.addButton(QStringLiteral("Não perguntar mais"), QMessageBox::DestructiveRole);
    caixa.setDefaultButton(atualizar);
    // The answer is recognised by comparing button pointers, so any result other than the two kept
    // above falls through both branches and leaves the stored configuration alone.
    QAbstractButton* escolhido = Caixa::executar(caixa);
    if (escolhido == atualizar) {
        // The values are stored in the form validarDps accepts, not as displayed: NBS 1.2301.98.00
        // becomes the nine digits 123019800, and 0,04% becomes 0.04 with a full stop.
        config.informar_ibs_cbs = true;
        config.c_nbs = QStringLiteral("123019800");
        config.cst = QStringLiteral("200");
        config.c_class_trib = QStringLiteral("200029");
        config.p_ibs = QStringLiteral("0.04");
        config.p_cbs = QStringLiteral("3.48");
        config.reforma_2027_respondida = true;
        if (config.salvar())
            Caixa::informacao(pai, QStringLiteral("Nota fiscal"),
                QStringLiteral("Configuração atualizada: as próximas notas saem com o IBS/CBS.\n\n"
                               "Sugestão: emita a primeira nota do ano e confira na consulta pública."));
        else
            Caixa::aviso(pai, QStringLiteral("Nota fiscal"),
                QStringLiteral("Não foi possível gravar a configuração."));
    } else if (escolhido == nuncaMais) {
        // Only the flag changes here; the IBS/CBS fields keep the values they were loaded with.
        config.reforma_2027_respondida = true;
        config.salvar();
    }
}

} // namespace Nfse
