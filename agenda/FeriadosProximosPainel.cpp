/*
 * Lists the days without attendance that still have appointments, one line per day with its own
 * button. Each refresh rebuilds the lines from the database, and a click goes through a question,
 * the badge check and the write before the panel refreshes again and tells its listeners.
 */
#include "agenda/FeriadosProximosPainel.h"

#include "agenda/AgendaDiaDados.h"
#include "agenda/QuadroAviso.h"
#include "app/Relogio.h"
#include "server/Sessao.h"
#include "ui/Caixa.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kTitulo = QStringLiteral("Remarcar consultas");

QString diaBr(const QDate& d)
{
    return d.toString(QStringLiteral("dd/MM/yyyy"));
}

} // namespace

FeriadosProximosPainel::FeriadosProximosPainel(QWidget* parent)
    : QFrame(parent)
{
    m_linhas = QuadroAviso::montarAmbar(this, QStringLiteral("feriadosProximos"),
        QStringLiteral("Dias sem atendimento com consultas marcadas"));
    atualizar();
}

void FeriadosProximosPainel::atualizar()
{
    QuadroAviso::esvaziar(m_linhas);
    const QList<AgendaDiaDados::DiaSemAtendimento> dias
        = AgendaDiaDados::diasSemAtendimentoComConsultas(Relogio::hoje());
    for (const AgendaDiaDados::DiaSemAtendimento& d : dias) {
        auto* linha = new QWidget(this);
        auto* texto
            = new QLabel(QStringLiteral("%1 (%2): %3")
                             .arg(diaBr(d.data), d.motivo,
                                 d.consultas == 1 ? QStringLiteral("1 consulta marcada")
                                                  : QStringLiteral("%1 consultas marcadas").arg(d.consultas)),
                linha);
        // The reason is shown literally, even if it looks like rich text.
        texto->setTextFormat(Qt::PlainText);
        auto* enviar = new QPushButton(QStringLiteral("Enviar para remarcação"), linha);
        enviar->setObjectName(QStringLiteral("enviar_") + d.data.toString(Qt::ISODate));
        // Copies for the click, which comes after `dias` is gone.
        const QDate data = d.data;
        const int consultas = d.consultas;
        // `this->` is needed because the local button `enviar` hides the method.
        connect(
            enviar, &QPushButton::clicked, this, [this, data, consultas] { this->enviar(data, consultas); });
        auto* l = new QHBoxLayout(linha);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(texto, 1);
        l->addWidget(enviar);
        m_linhas->addWidget(linha);
    }
    setVisible(!dias.isEmpty());
}

// `consultas` is the count from the last refresh and serves only the question; the write receives
// just the date.
void FeriadosProximosPainel::enviar(const QDate& data, int consultas)
{
    if (!Caixa::perguntar(this, kTitulo,
            QStringLiteral("Cancelar as consultas de %1 (%2) e colocá-las na lista para remarcar?")
                .arg(diaBr(data))
                .arg(consultas)))
        return;
    if (!Sessao::confirmarAlteracao(this))
        return;
    QString erro;
    const bool ok = AgendaDiaDados::enviarParaRemarcar(data, &erro);
    if (!ok)
        Caixa::aviso(this, kTitulo, erro);
    // Refreshes after a failure too, so the lines match what is stored; `mudou` follows only a
    // success.
    atualizar();
    if (ok)
        emit mudou();
}
