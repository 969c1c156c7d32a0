/*
 * Matches a patient's charged appointments with the notes already issued for the month, in two
 * passes. Notes that list their appointments mark them by key; the remaining notes are then
 * matched by value against what is still free. Marks are positions in the caller's list, so the
 * caller must use them with that same list.
 */
#include "nfse_ui/NotaPacienteDados.h"

#include "nfse/NfseNotas.h"

#include <QLocale>

#include <cmath>

namespace {

// Appointments beyond this many free ones are not matched by value: the
// search tries every combination.
constexpr int kMaxLivres = 20;

// Whole cents make sums compare exactly, which doubles don't: 150.10 becomes 15010.
qint64 centavos(double valor)
{
    return std::llround(valor * 100.0); // halves away from zero
}

// The indexes of the one combination of `livres` whose values add up to
// `alvo` cents; empty when none or more than one does.
QList<int> unicaCombinacao(const QList<int>& livres, const QList<Nfse::SessaoCobrada>& sessoes, qint64 alvo)
{
    const int n = livres.size();
    QList<qint64> valores;
    valores.reserve(n);
    for (int i : livres)
        valores << centavos(sessoes.at(i).valor);
    quint32 achada = 0;
    int achadas = 0;
    // Each bit of a mask picks one free appointment, so three of them give masks 1 to 7. With
    // values 100, 150 and 250 and a target of 250, masks 3 and 4 both fit, and the ambiguous
    // result is empty. The caller's limit of 20 keeps the shift in range.
    const quint32 fim = (quint32(1) << n) - 1;
    for (quint32 mascara = 1; mascara <= fim && achadas < 2; ++mascara) {
        qint64 soma = 0;
        for (int k = 0; k < n; ++k)
            if (mascara & (quint32(1) << k))
                soma += valores.at(k);
        if (soma == alvo) {
            achada = mascara;
            ++achadas;
        }
    }
    QList<int> indices;
    if (achadas != 1)
        return indices;
    for (int k = 0; k < n; ++k)
        if (achada & (quint32(1) << k))
            indices << livres.at(k);
    return indices;
}

} // namespace

QString dinheiroBr(double valor)
{
    return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(valor, 'f', 2);
}

QHash<int, QString> sessoesEmNotas(int idPaciente, int ano, int mes, const Nfse::Config& config,
    const QList<Nfse::SessaoCobrada>& sessoes, QStringList* notasDoMes)
{
    const QString chaveMes = Nfse::textoCompetencia(ano, mes);
    QHash<int, QString> marcas;
    QList<Nfse::Nota> semLista;
    QStringList chaves;
    chaves.reserve(sessoes.size());
    for (const Nfse::SessaoCobrada& s : sessoes)
        chaves << Nfse::chaveSessao(s.data, s.horario);

    for (const Nfse::Nota& n : Nfse::notasDoPaciente(idPaciente)) {
        if (n.competencia != chaveMes || n.ambiente != config.ambiente || n.situacao != QLatin1String("emitida"))
            continue;
        if (notasDoMes)
            notasDoMes->append(QStringLiteral("nº %1 (R$ %2)").arg(n.nDps, dinheiroBr(n.valor)));
        if (n.sessoes.isEmpty()) {
            semLista << n;
            continue;
        }
        for (int i = 0; i < chaves.size(); ++i)
            if (n.sessoes.contains(chaves.at(i)))
                marcas.insert(i, QStringLiteral("nº ") + n.nDps);
    }

    // Runs after the listed notes have taken theirs. Each match also shrinks the free set for the
    // next note.
    for (const Nfse::Nota& n : semLista) {
        QList<int> livres;
        for (int i = 0; i < sessoes.size(); ++i)
            if (!marcas.contains(i))
                livres << i;
        if (livres.isEmpty() || livres.size() > kMaxLivres)
            continue;
        for (int i : unicaCombinacao(livres, sessoes, centavos(n.valor)))
            marcas.insert(i, QStringLiteral("nº ") + n.nDps);
    }
    return marcas;
}
