#include "phones/RetratoCelular.h"

#include "agenda/Feriados.h"
#include "app/Relogio.h"
#include "app/Resumo.h"
#include "notices/AvisoDados.h"
#include "phones/FormatoNome.h"
#include "reminders/Confirmacoes.h"

#include <QHash>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include <string>

namespace AgendaCelular {
namespace {

constexpr int kDias = 14;

// Compact JSON written straight into a buffer, byte for byte what
// QJsonDocument::Compact gives for the same values. The caller writes each
// object's keys in sorted order, as a QJsonObject holds them. Strings go out
// in UTF-8 with the quote, the backslash and control characters escaped, and
// a surrogate without its pair as a six-character escape with lower-case
// hexadecimal digits, as Qt writes them.
class Json {
public:
    explicit Json(std::string& saida)
        : m_saida(saida)
    {
    }
    // '{' or '['.
    void abrir(char c)
    {
        separar();
        m_saida.push_back(c);
        m_virgula = false;
    }
    void fechar(char c)
    {
        m_saida.push_back(c);
        m_virgula = true;
    }
    // `nome` is plain ASCII. Returns where the key starts in the output.
    qsizetype chave(const char* nome)
    {
        separar();
        const qsizetype onde = qsizetype(m_saida.size());
        m_saida.append(1, '"').append(nome).append("\":");
        m_virgula = false;
        return onde;
    }
    void texto(QStringView s)
    {
        separar();
        escrever(s);
        m_virgula = true;
    }
    void nulo() { valor("null"); }
    void inteiro(int n)
    {
        separar();
        m_saida.append(std::to_string(n));
        m_virgula = true;
    }

private:
    void separar()
    {
        if (m_virgula)
            m_saida.push_back(',');
    }
    void valor(const char* v)
    {
        separar();
        m_saida.append(v);
        m_virgula = true;
    }
    void hexa(char16_t u)
    {
        static const char digitos[] = "0123456789abcdef";
        const char e[] = { '\\', 'u', digitos[(u >> 12) & 15], digitos[(u >> 8) & 15], digitos[(u >> 4) & 15],
            digitos[u & 15] };
        m_saida.append(e, sizeof e);
    }
    void escrever(QStringView s)
    {
        m_saida.push_back('"');
        const qsizetype n = s.size();
        for (qsizetype i = 0; i < n; ++i) {
            const char16_t u = s.at(i).unicode();
            if (u >= 0x20 && u < 0x80 && u != '"' && u != '\\') {
                m_saida.push_back(char(u));
                continue;
            }
            switch (u) {
            case '"':
                m_saida.append("\\\"", 2);
                continue;
            case '\\':
                m_saida.append("\\\\", 2);
                continue;
            case '\b':
                m_saida.append("\\b", 2);
                continue;
            case '\f':
                m_saida.append("\\f", 2);
                continue;
            case '\n':
                m_saida.append("\\n", 2);
                continue;
            case '\r':
                m_saida.append("\\r", 2);
                continue;
            case '\t':
                m_saida.append("\\t", 2);
                continue;
            default:
                break;
            }
            if (u < 0x20) {
                hexa(u);
            } else if (u < 0x800) {
                const char b[] = { char(0xc0 | (u >> 6)), char(0x80 | (u & 0x3f)) };
                m_saida.append(b, 2);
            } else if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(s.at(i + 1).unicode())) {
                const char32_t c = QChar::surrogateToUcs4(u, s.at(++i).unicode());
                const char b[] = { char(0xf0 | (c >> 18)), char(0x80 | ((c >> 12) & 0x3f)),
                    char(0x80 | ((c >> 6) & 0x3f)), char(0x80 | (c & 0x3f)) };
                m_saida.append(b, 4);
            } else if (QChar::isSurrogate(u)) {
                hexa(u);
            } else {
                const char b[] = { char(0xe0 | (u >> 12)), char(0x80 | ((u >> 6) & 0x3f)), char(0x80 | (u & 0x3f)) };
                m_saida.append(b, 3);
            }
        }
        m_saida.push_back('"');
    }

    std::string& m_saida;
    bool m_virgula = false; // the next value needs a comma before it
};

// A stored time as the phones get it ("HH:mm", or the stored text when it is
// not a valid time) and as the version hashes it (empty when not valid).
struct Hora {
    Hora() = default;
    explicit Hora(const QString& guardado)
        : iso(ApiAvisos::horarioIso(guardado))
        , telefone(iso.isEmpty() ? guardado : iso)
    {
    }
    QString iso;
    QString telefone;
};

struct Cadastro {
    QString nome;
    QString respostasDesde;
};

Cadastro lerCadastro()
{
    QSqlQuery q;
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT nome, confirmacoes_desde FROM meu_cadastro WHERE id = 1 LIMIT 1"))
        || !q.next())
        return {};
    return { q.value(0).toString().trimmed(), q.value(1).toString().trimmed() };
}

QString dataEHora(const QString& dia, const QString& horario)
{
    return dia + QLatin1Char('|') + horario;
}

// The missed appointments of the period: date and start -> charged.
QHash<QString, bool> faltas(const QDate& de, const QDate& ate)
{
    QHash<QString, bool> mapa;
    QSqlQuery q;
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT data, horario, cobrar FROM agenda_realizada "
                             "WHERE data BETWEEN ? AND ? AND compareceu = 0"));
    q.addBindValue(de.toString(Qt::ISODate));
    q.addBindValue(ate.toString(Qt::ISODate));
    if (q.exec()) {
        while (q.next())
            mapa.insert(dataEHora(q.value(0).toString(), q.value(1).toString()), q.value(2).toInt() == 1);
    }
    return mapa;
}

bool ehParticula(const QString& palavra)
{
    // No particle is longer than three letters, in any case.
    if (palavra.size() > 3)
        return false;
    static const QStringList particulas { QStringLiteral("da"), QStringLiteral("de"), QStringLiteral("do"),
        QStringLiteral("das"), QStringLiteral("dos"), QStringLiteral("e"), QStringLiteral("di"),
        QStringLiteral("du"), QStringLiteral("d'") };
    return particulas.contains(palavra.toLower());
}

// The first character of `palavra` in upper case; a character outside the
// basic plane (an emoji) is kept whole.
QString inicial(const QString& palavra)
{
    const int tamanho = palavra.at(0).isHighSurrogate() && palavra.size() > 1 ? 2 : 1;
    return palavra.left(tamanho).toUpper();
}

struct Paciente {
    int id = 0;
    int atendimento = 0;
    QString nome;
};

Paciente pacienteDe(const Agenda::HorarioDia& h)
{
    if (h.tipo() == Agenda::HorarioDia::Tipo::Encaixe)
        return { h.excecao.idPacienteSubstituto, h.excecao.idAtendimentoSubstituto, h.excecao.nomePacienteSubstituto };
    return { h.semanal.idPaciente, h.semanal.idAtendimento, h.semanal.nomePaciente };
}

// The state as the phones name it; null for no confirmation asked.
const char16_t* textoDoEstado(int estado)
{
    switch (estado) {
    case Confirmacoes::Confirmou:
        return u"confirmou";
    case Confirmacoes::NaoVai:
        return u"nao_vai";
    case Confirmacoes::Aguardando:
        return u"aguardando";
    default:
        return nullptr;
    }
}

// chaveDoItem with the date already written ("yyyy-MM-dd").
QString chaveNoDia(const Agenda::HorarioDia& horario, const QString& dia)
{
    if (horario.tipo() == Agenda::HorarioDia::Tipo::Encaixe)
        return QLatin1String("e:") + QString::number(horario.excecao.id);
    return QLatin1String("s:") + QString::number(horario.semanal.id) + QLatin1Char(':') + dia;
}

// versaoDoItem from the key, the patient, the date and the two times as the
// version hashes them.
QString versao(const QString& chave, const Paciente& p, const QString& dia, const QString& inicio, const QString& fim)
{
    QByteArray texto;
    texto.reserve(64);
    texto.append(chave.toUtf8())
        .append('|')
        .append(QByteArray::number(p.id))
        .append('|')
        .append(QByteArray::number(p.atendimento))
        .append('|')
        .append(dia.toUtf8())
        .append('|')
        .append(inicio.toUtf8())
        .append('|')
        .append(fim.toUtf8());
    return QString::fromLatin1(Resumo::sha256(texto).left(6).toHex());
}

} // namespace

QString chaveDoItem(const Agenda::HorarioDia& horario, const QDate& data)
{
    return chaveNoDia(horario, data.toString(Qt::ISODate));
}

QString versaoDoItem(const Agenda::HorarioDia& horario, const QDate& data)
{
    const QString dia = data.toString(Qt::ISODate);
    return versao(chaveNoDia(horario, dia), pacienteDe(horario), dia, ApiAvisos::horarioIso(horario.semanal.inicio),
        ApiAvisos::horarioIso(horario.semanal.fim));
}

QString abreviarNome(const QString& nome, int formato)
{
    const QString simples = nome.simplified();
    if (formato == Completo || simples.isEmpty())
        return simples;
    QStringList palavras;
    for (const QString& palavra : simples.split(QLatin1Char(' ')))
        if (!ehParticula(palavra))
            palavras.append(palavra);
    if (palavras.isEmpty())
        return simples;
    if (formato == Iniciais) {
        QStringList iniciais;
        for (const QString& palavra : palavras)
            iniciais.append(inicial(palavra) + QLatin1Char('.'));
        return iniciais.join(QLatin1Char(' '));
    }
    if (palavras.size() == 1)
        return palavras.first();
    const QString ultima = palavras.takeLast();
    return palavras.join(QLatin1Char(' ')) + QLatin1Char(' ') + inicial(ultima) + QLatin1Char('.');
}

TextoDoRetrato montarRetrato()
{
    const int formato = lerFormatoNome();
    const QDate hoje = Relogio::hoje();
    const QDate fim = hoje.addDays(kDias - 1);
    // Window-wide reads, so the days cost a few queries each and the
    // appointments none.
    const Confirmacoes::EstadosDoPeriodo estados(hoje, fim);
    const QHash<QString, bool> ausencias = faltas(hoje, fim);
    const QList<QList<Agenda::HorarioDia>> periodo = Agenda::horariosDoPeriodo(hoje, kDias, QStringLiteral("01h00"));
    const QList<Feriados::SemAtendimento> folgas = Feriados::semAtendimentoNoPeriodo(hoje, kDias);
    const Cadastro cadastro = lerCadastro();

    // The same few times and names come back on every day: each is read once.
    QHash<QString, Hora> horas;
    const auto horaDe = [&horas](const QString& guardado) -> const Hora& {
        auto h = horas.find(guardado);
        if (h == horas.end())
            h = horas.insert(guardado, Hora(guardado));
        return *h;
    };
    QHash<QString, QString> nomes;
    const auto nomeDe = [&nomes, formato](const QString& nome) -> const QString& {
        auto n = nomes.find(nome);
        if (n == nomes.end())
            n = nomes.insert(nome, abreviarNome(nome, formato));
        return *n;
    };

    TextoDoRetrato retrato;
    std::string texto;
    texto.reserve(96 * 1024);
    Json j(texto);
    j.abrir('{');
    j.chave("dias");
    j.abrir('[');
    QList<const Agenda::HorarioDia*> vagos;
    for (int i = 0; i < kDias; ++i) {
        const QDate data = hoje.addDays(i);
        const QString dia = data.toString(Qt::ISODate);
        const Feriados::SemAtendimento folga = folgas.value(i);
        j.abrir('{');
        j.chave("data");
        j.texto(dia);
        j.chave("itens");
        j.abrir('[');
        if (folga.sim) {
            j.abrir('{');
            j.chave("confirmacao");
            j.nulo();
            j.chave("fim");
            j.texto(u"23:59");
            j.chave("inicio");
            j.texto(u"00:00");
            j.chave("observacao");
            j.texto(folga.motivo);
            j.chave("paciente");
            j.nulo();
            j.chave("tipo");
            j.texto(u"bloqueio");
            j.fechar('}');
        }
        vagos.clear();
        for (const Agenda::HorarioDia& h : periodo.at(i)) {
            const Agenda::HorarioDia::Tipo tipo = h.tipo();
            if (tipo == Agenda::HorarioDia::Tipo::Livre || tipo == Agenda::HorarioDia::Tipo::Cancelado) {
                if (!folga.sim)
                    vagos.append(&h);
                continue;
            }
            const Paciente p = pacienteDe(h);
            const Hora& inicio = horaDe(h.semanal.inicio);
            const Hora& termino = horaDe(h.semanal.fim);
            const char16_t* confirmacao = textoDoEstado(estados.estado(p.id, dia, h.semanal.inicio));
            const auto falta = ausencias.constFind(dataEHora(dia, h.semanal.inicio));
            const QString chave = chaveNoDia(h, dia);
            j.abrir('{');
            j.chave("confirmacao");
            if (confirmacao)
                j.texto(confirmacao);
            else
                j.nulo();
            j.chave("fim");
            j.texto(termino.telefone);
            j.chave("inicio");
            j.texto(inicio.telefone);
            j.chave("observacao");
            if (falta == ausencias.cend())
                j.nulo();
            else
                j.texto(*falta ? u"falta (cobrada)" : u"falta");
            j.chave("paciente");
            j.texto(nomeDe(p.nome));
            if (confirmacao) {
                j.chave("ref");
                j.abrir('{');
                j.chave("data");
                j.texto(dia);
                j.chave("horario");
                j.texto(inicio.telefone);
                j.chave("id_paciente");
                j.texto(QString::number(p.id));
                j.fechar('}');
            }
            j.chave("sessao");
            j.abrir('{');
            j.chave("id");
            j.texto(chave);
            j.chave("v");
            j.texto(versao(chave, p, dia, inicio.iso, termino.iso));
            j.fechar('}');
            j.chave("tipo");
            j.texto(u"consulta");
            j.fechar('}');
        }
        j.fechar(']');
        j.chave("vagos");
        j.abrir('[');
        for (const Agenda::HorarioDia* h : qAsConst(vagos)) {
            j.abrir('{');
            j.chave("fim");
            j.texto(horaDe(h->semanal.fim).telefone);
            j.chave("inicio");
            j.texto(horaDe(h->semanal.inicio).telefone);
            j.fechar('}');
        }
        j.fechar(']');
        j.fechar('}');
    }
    j.fechar(']');
    j.chave("fim");
    j.texto(fim.toString(Qt::ISODate));
    j.chave("fuso");
    j.texto(u"America/Sao_Paulo");
    // Each phone's stamp and permission go before these two keys.
    retrato.m_antesDoInicio = j.chave("inicio");
    j.texto(hoje.toString(Qt::ISODate));
    retrato.m_antesDoProfissional = j.chave("profissional");
    j.texto(cadastro.nome);
    if (!cadastro.respostasDesde.isEmpty()) {
        j.chave("respostas_desde");
        j.texto(cadastro.respostasDesde);
    }
    j.chave("v");
    j.inteiro(2);
    j.fechar('}');
    retrato.m_texto = QByteArray(texto.data(), qsizetype(texto.size()));
    return retrato;
}

QByteArray TextoDoRetrato::doCelular(const QString& geradoEm, const Celular& celular) const
{
    std::string carimbo;
    Json j(carimbo);
    j.chave("gerado_em");
    j.texto(geradoEm);
    QByteArray saida;
    saida.reserve(m_texto.size() + qsizetype(carimbo.size()) + 24);
    saida.append(m_texto.constData(), m_antesDoInicio)
        .append(carimbo.data(), qsizetype(carimbo.size()))
        .append(',')
        .append(m_texto.constData() + m_antesDoInicio, m_antesDoProfissional - m_antesDoInicio)
        .append(permissaoDoCelular(celular.celularId) ? "\"pode_alterar\":true," : "\"pode_alterar\":false,")
        .append(m_texto.constData() + m_antesDoProfissional, m_texto.size() - m_antesDoProfissional);
    return saida;
}

} // namespace AgendaCelular
