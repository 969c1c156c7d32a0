#include "shell/AniversariantesDados.h"

#include "app/Preferencias.h"

#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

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

} // namespace

QDate lerDataNascimento(const QString& texto)
{
    const QString inicio = texto.trimmed().left(10);
    const QDate iso = QDate::fromString(inicio, QStringLiteral("yyyy-MM-dd"));
    return iso.isValid() ? iso : QDate::fromString(inicio, QStringLiteral("dd/MM/yyyy"));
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
    if (!de.isValid() || !ate.isValid() || ate < de)
        return {};
    QSqlQuery q;
    if (!q.exec(QStringLiteral(
            "SELECT id, nome, data_nascimento FROM meus_pacientes WHERE (TRIM(COALESCE(estado, '')) = '' "
            "OR estado = 'Ativo') AND TRIM(COALESCE(data_nascimento, '')) != ''"))) {
        qWarning().noquote() << "[Aniversariantes] leitura dos pacientes falhou:" << q.lastError().text();
        return {};
    }
    QList<Aniversariante> lista;
    while (q.next()) {
        const QDate nascimento = lerDataNascimento(q.value(2).toString());
        if (!nascimento.isValid())
            continue;
        for (int ano = de.year(); ano <= ate.year(); ++ano) {
            const QDate dia = aniversarioNoAno(nascimento, ano);
            const int idade = ano - nascimento.year();
            if (dia.isValid() && de <= dia && dia <= ate && idade >= 1)
                lista.append({ q.value(0).toInt(), q.value(1).toString().simplified(), dia, idade });
        }
    }
    std::sort(lista.begin(), lista.end(), [](const Aniversariante& a, const Aniversariante& b) {
        if (a.data != b.data)
            return a.data < b.data;
        return a.nome.localeAwareCompare(b.nome) < 0;
    });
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
    if (anterior.isValid() && anterior < ontem)
        g.passados = aniversariantes(std::max(anterior.addDays(1), hoje.addDays(-kDiasParaTras)), ontem);
    g.hoje = aniversariantes(hoje, hoje);
    g.emBreve = aniversariantes(hoje.addDays(1), hoje.addDays(kDiasAFrente));
    return g;
}

} // namespace AniversariantesDados
