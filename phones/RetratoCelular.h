#pragma once

#include "agenda/Agenda.h"
#include "phones/Celulares.h"

#include <QByteArray>
#include <QDate>
#include <QJsonObject>
#include <QString>

// The agenda document the phones receive: today and the next 13 days with
// their appointments (names in the chosen format, confirmation states,
// missed-appointment marks), days without attendance and free slots. Rebuilt
// from the database for every copy; nothing of it is stored.
namespace AgendaCelular {

// The document without "gerado_em" and "pode_alterar". Failed reads leave
// their parts at their defaults; the build never stops.
QJsonObject montarRetrato();

// The document written out once, and every phone's text made from that
// writing: byte for byte the compact JSON of the document with "gerado_em"
// and the phone's "pode_alterar" added, without writing it out again.
class TextoDoRetrato {
public:
    explicit TextoDoRetrato(const QJsonObject& retrato);
    // The compact JSON of the document as built (what the skip rule compares).
    const QByteArray& texto() const { return m_texto; }
    // The text of `celular`, stamped with `geradoEm` (an ISO date and time).
    QByteArray doCelular(const QString& geradoEm, const Celular& celular) const;

private:
    QByteArray m_texto;
    qsizetype m_antesDoInicio = 0; // where "gerado_em" goes, in key order
    qsizetype m_antesDoProfissional = 0; // where "pode_alterar" goes
};

// "e:<exception id>" for a fit-in, else "s:<weekly id>:<yyyy-MM-dd>".
QString chaveDoItem(const Agenda::HorarioDia& horario, const QDate& data);
// The first 12 hexadecimal digits of the SHA-256 of key, patient, service,
// date, start and end: it changes whenever the appointment does.
QString versaoDoItem(const Agenda::HorarioDia& horario, const QDate& data);
// `nome` as the phones show it in `formato` (FormatoNome).
QString abreviarNome(const QString& nome, int formato);

} // namespace AgendaCelular
