#include "shell/AniversariantesDados.h"

#include "app/Preferencias.h"
#include "db/LeituraDireta.h"

#include <QDebug>
#include <QSettings>
#include <QVarLengthArray>

#include <algorithm>

namespace AniversariantesDados {
namespace {

const QString kDiaVisto = QStringLiteral("aniversarios/dia_visto");
const QString kAberturaAnterior = QStringLiteral("aniversarios/abertura_anterior");
constexpr int kDiasParaTras = 7;
constexpr int kDiasAFrente = 7;

QDate lerDiaGuardado(const QSettings& loja, const QString& chave)
{
    return QDate::fromString(loja.value(chave).toString(), QStringLiteral("yyyy-MM-dd"));
}

QString textoDia(const QDate& dia)
{
    return dia.isValid() ? dia.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

char16_t unidade(QChar c)
{
    return c.unicode();
}

char16_t unidade(char c)
{
    return char16_t(static_cast<unsigned char>(c));
}

// The number made of the digits of `t` from `de` to `ate` (exclusive); -1
// when one of them is not an ASCII digit.
template <typename Texto> int numero(Texto t, int de, int ate)
{
    int v = 0;
    for (int i = de; i < ate; ++i) {
        const char16_t c = unidade(t[i]);
        if (c < u'0' || c > u'9')
            return -1;
        v = v * 10 + (c - u'0');
    }
    return v;
}

// "yyyy-MM-dd" exactly in the first ten characters of `t`, as the format
// parser reads it: the year, month and day written. False when they have
// another shape or the year is not one of ours (the parser then decides).
template <typename Texto> bool partesIso(Texto t, int* ano, int* mes, int* dia)
{
    if (t.size() < 10 || unidade(t[4]) != u'-' || unidade(t[7]) != u'-')
        return false;
    *ano = numero(t, 0, 4);
    *mes = numero(t, 5, 7);
    *dia = numero(t, 8, 10);
    return *ano >= 1 && *mes >= 0 && *dia >= 0;
}

// One window of days and the list its birthdays go to, with its days found
// by the month and day they fall on.
struct Janela {
    Janela(const QDate& de, const QDate& ate, QList<Aniversariante>* lista)
        : de(de)
        , ate(ate)
        , lista(lista)
    {
    }

    QDate de;
    QDate ate;
    QList<Aniversariante>* lista;

    static int chave(int mes, int dia) { return mes * 32 + dia; }

    // The days of the window by the birth month and day whose birthday they
    // are: their own, and 29 February's on the day aniversarioNoAno gives it
    // in a common year.
    QVarLengthArray<QList<QDate>, 1> dias;
    void indexar()
    {
        static const QDate kBissexto(2000, 2, 29);
        dias.resize(chave(12, 31) + 1);
        for (QDate d = de; d <= ate; d = d.addDays(1)) {
            int a = 0;
            int m = 0;
            int n = 0;
            d.getDate(&a, &m, &n);
            dias[chave(m, n)].append(d);
            if (m == 2 && n == 28 && aniversarioNoAno(kBissexto, a) == d)
                dias[chave(2, 29)].append(d);
        }
    }
};

bool ordem(const Aniversariante& a, const Aniversariante& b)
{
    if (a.data != b.data)
        return a.data < b.data;
    return a.nome.localeAwareCompare(b.nome) < 0;
}

// The birth date of the current row as year, month and day; false when it
// cannot be read.
bool nascimento(const DbLocal::LeituraDireta& q, int* ano, int* mes, int* dia)
{
    if (partesIso(q.bytes(2), ano, mes, dia))
        return QDate::isValid(*ano, *mes, *dia);
    const QDate d = lerDataNascimento(q.texto(2));
    d.getDate(ano, mes, dia);
    return d.isValid();
}

// Fills every window from one read of the register, each sorted. A window
// that is invalid or reversed stays empty; when all are, nothing is read.
void coletar(QList<Janela> janelas)
{
    janelas.removeIf([](const Janela& j) { return !j.de.isValid() || !j.ate.isValid() || j.ate < j.de; });
    if (janelas.isEmpty())
        return;
    for (Janela& j : janelas)
        j.indexar();
    DbLocal::LeituraDireta q(
        "SELECT id, nome, data_nascimento FROM meus_pacientes WHERE (TRIM(COALESCE(estado, "
        "'')) = '' OR estado = 'Ativo') AND TRIM(COALESCE(data_nascimento, '')) != ''");
    while (q.proxima()) {
        int ano = 0;
        int mes = 0;
        int dia = 0;
        if (!nascimento(q, &ano, &mes, &dia))
            continue;
        for (const Janela& j : std::as_const(janelas))
            for (const QDate& d : j.dias.at(Janela::chave(mes, dia))) {
                const int idade = d.year() - ano;
                if (idade >= 1)
                    j.lista->append({ q.inteiro(0), q.texto(1).simplified(), d, idade });
            }
    }
    if (!q.ok()) {
        qWarning().noquote() << "[Aniversariantes] leitura dos pacientes falhou:" << q.erro();
        for (const Janela& j : std::as_const(janelas))
            j.lista->clear();
        return;
    }
    // Equal days and names keep the order of the register.
    for (const Janela& j : std::as_const(janelas))
        std::stable_sort(j.lista->begin(), j.lista->end(), ordem);
}

} // namespace

QDate lerDataNascimento(const QString& texto)
{
    const QStringView inicio = QStringView(texto).trimmed().left(10);
    // The stored form, read without the format parser: a register of tens
    // of thousands of patients is read at every showing of the home panel.
    int ano = 0;
    int mes = 0;
    int dia = 0;
    if (partesIso(inicio, &ano, &mes, &dia))
        return QDate(ano, mes, dia);
    const QDate iso = QDate::fromString(inicio.toString(), QStringLiteral("yyyy-MM-dd"));
    return iso.isValid() ? iso : QDate::fromString(inicio.toString(), QStringLiteral("dd/MM/yyyy"));
}

QDate aniversarioNoAno(const QDate& nascimento, int ano)
{
    if (!nascimento.isValid())
        return {};
    if (nascimento.month() == 2 && nascimento.day() == 29 && !QDate::isLeapYear(ano))
        return QDate(ano, 2, 28);
    return QDate(ano, nascimento.month(), nascimento.day());
}

QList<Aniversariante> aniversariantes(const QDate& de, const QDate& ate)
{
    QList<Aniversariante> lista;
    coletar({ { de, ate, &lista } });
    return lista;
}

QDate aberturaAnterior(const QDate& hoje)
{
    QSettings& loja = Preferencias::loja();
    const QDate visto = lerDiaGuardado(loja, kDiaVisto);
    if (visto == hoje)
        return lerDiaGuardado(loja, kAberturaAnterior);
    loja.setValue(kAberturaAnterior, textoDia(visto));
    loja.setValue(kDiaVisto, textoDia(hoje));
    loja.sync();
    return visto;
}

Grupos grupos(const QDate& hoje, const QDate& anterior)
{
    Grupos g;
    const QDate ontem = hoje.addDays(-1);
    QList<Janela> janelas { { hoje, hoje, &g.hoje },
        { hoje.addDays(1), hoje.addDays(kDiasAFrente), &g.emBreve } };
    if (anterior.isValid() && anterior < ontem)
        janelas.append({ std::max(anterior.addDays(1), hoje.addDays(-kDiasParaTras)), ontem, &g.passados });
    coletar(janelas);
    return g;
}

} // namespace AniversariantesDados
