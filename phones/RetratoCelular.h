#pragma once

#include "agenda/Agenda.h"
#include "phones/Celulares.h"

#include <QByteArray>
#include <QDate>
#include <QString>

// The agenda document the phones receive: today and the next 13 days with
// their appointments (names in the chosen format, confirmation states,
// missed-appointment marks), days without attendance and free slots. Rebuilt
// from the database for every copy; nothing of it is stored.
namespace AgendaCelular {

// The document and every phone's text, written straight from the rows:
// byte for byte the compact JSON (QJsonDocument::Compact) of the document.
class TextoDoRetrato {
public:
    // The document without "gerado_em" and "pode_alterar" (what the skip
    // rule compares).
    const QByteArray& texto() const { return m_texto; }
    // The text of `celular`: the document with "gerado_em" (`geradoEm`, an
    // ISO date and time) and the phone's "pode_alterar" in their key order.
    QByteArray doCelular(const QString& geradoEm, const Celular& celular) const;

private:
    friend TextoDoRetrato montarRetrato();
    QByteArray m_texto;
    qsizetype m_antesDoInicio = 0; // where "gerado_em" goes, in key order
    qsizetype m_antesDoProfissional = 0; // where "pode_alterar" goes
};

// Reads the two weeks from the database and writes their document. Failed
// reads leave their parts at their defaults; the build never stops.
TextoDoRetrato montarRetrato();

// "e:<exception id>" for a fit-in, else "s:<weekly id>:<yyyy-MM-dd>".
QString chaveDoItem(const Agenda::HorarioDia& horario, const QDate& data);
// The first 12 hexadecimal digits of the SHA-256 of key, patient, service,
// date, start and end: it changes whenever the appointment does.
QString versaoDoItem(const Agenda::HorarioDia& horario, const QDate& data);
// `nome` as the phones show it in `formato` (FormatoNome).
QString abreviarNome(const QString& nome, int formato);

} // namespace AgendaCelular
