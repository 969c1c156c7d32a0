#include "phones/RetratoCelular.h"

#include "agenda/Feriados.h"
#include "app/Relogio.h"
#include "app/Resumo.h"
#include "db/LeituraDireta.h"
#include "notices/AvisoDados.h"
#include "phones/FormatoNome.h"
#include "reminders/Confirmacoes.h"
#include "ui/Fmt.h"

#include <QHash>
#include <QStringList>

#include <QVarLengthArray>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>

namespace AgendaCelular {
namespace {

constexpr int kDias = 14;

// Compact JSON written straight into a buffer, byte for byte what
// QJsonDocument::Compact gives for the same values. The caller writes each
// object's keys in sorted order, as a QJsonObject holds them. Strings go out
// in UTF-8 with the quote, the backslash and control characters escaped, and
// a surrogate without its pair as a six-character escape with lower-case
// hexadecimal digits, as Qt writes them. The buffer grows ahead of the
// writing and is cut to what was written by `terminar`.
class Json {
public:
    explicit Json(QByteArray& saida, qsizetype capacidade = 256)
        : m_saida(saida)
    {
        m_saida.resize(capacidade);
        m_base = m_saida.data();
    }
    // '{' or '['.
    void abrir(char c)
    {
        separar();
        *espaco(1) = c;
        ++m_tamanho;
        m_virgula = false;
    }
    void fechar(char c)
    {
        *espaco(1) = c;
        ++m_tamanho;
        m_virgula = true;
    }
    // `nome` is plain ASCII. Returns where the key starts in the output.
    template <size_t N> qsizetype chave(const char (&nome)[N])
    {
        separar();
        const qsizetype onde = m_tamanho;
        char* p = espaco(N + 2);
        *p++ = '"';
        std::memcpy(p, nome, N - 1);
        p += N - 1;
        *p++ = '"';
        *p++ = ':';
        m_tamanho = p - m_base;
        m_virgula = false;
        return onde;
    }
    void texto(QStringView s)
    {
        separar();
        escrever(s);
        m_virgula = true;
    }
    // A text known to be plain ASCII that needs no escape (keys, versions).
    void ascii(std::string_view s)
    {
        separar();
        char* p = espaco(qsizetype(s.size()) + 2);
        *p++ = '"';
        std::memcpy(p, s.data(), s.size());
        p += s.size();
        *p++ = '"';
        m_tamanho = p - m_base;
        m_virgula = true;
    }
    // `n` written as a text ("12").
    void inteiroEmTexto(int n)
    {
        separar();
        char* p = espaco(14);
        *p++ = '"';
        p = std::to_chars(p, p + 12, n).ptr;
        *p++ = '"';
        m_tamanho = p - m_base;
        m_virgula = true;
    }
    void nulo() { bruto("null"); }
    void inteiro(int n)
    {
        separar();
        char* p = espaco(12);
        m_tamanho = std::to_chars(p, p + 12, n).ptr - m_base;
        m_virgula = true;
    }
    // Cuts the buffer to what was written.
    void terminar() { m_saida.resize(m_tamanho); }

private:
    // Room for `n` more bytes; where they go.
    char* espaco(qsizetype n)
    {
        if (m_tamanho + n > m_saida.size()) {
            m_saida.resize(std::max(m_saida.size() * 2, m_tamanho + n));
            m_base = m_saida.data();
        }
        return m_base + m_tamanho;
    }
    void separar()
    {
        if (m_virgula) {
            *espaco(1) = ',';
            ++m_tamanho;
        }
    }
    template <size_t N> void bruto(const char (&v)[N])
    {
        separar();
        std::memcpy(espaco(N - 1), v, N - 1);
        m_tamanho += N - 1;
        m_virgula = true;
    }
    static char* hexa(char* p, char16_t u)
    {
        static const char digitos[] = "0123456789abcdef";
        *p++ = '\\';
        *p++ = 'u';
        *p++ = digitos[(u >> 12) & 15];
        *p++ = digitos[(u >> 8) & 15];
        *p++ = digitos[(u >> 4) & 15];
        *p++ = digitos[u & 15];
        return p;
    }
    static char* escape(char* p, char c)
    {
        *p++ = '\\';
        *p++ = c;
        return p;
    }
    void escrever(QStringView s)
    {
        const qsizetype n = s.size();
        // Six bytes per code unit is the most any of them takes.
        char* p = espaco(6 * n + 2);
        *p++ = '"';
        for (qsizetype i = 0; i < n; ++i) {
            const char16_t u = s.at(i).unicode();
            if (u >= 0x20 && u < 0x80 && u != '"' && u != '\\') {
                *p++ = char(u);
                continue;
            }
            switch (u) {
            case '"':
                p = escape(p, '"');
                continue;
            case '\\':
                p = escape(p, '\\');
                continue;
            case '\b':
                p = escape(p, 'b');
                continue;
            case '\f':
                p = escape(p, 'f');
                continue;
            case '\n':
                p = escape(p, 'n');
                continue;
            case '\r':
                p = escape(p, 'r');
                continue;
            case '\t':
                p = escape(p, 't');
                continue;
            default:
                break;
            }
            if (u < 0x20) {
                p = hexa(p, u);
            } else if (u < 0x800) {
                *p++ = char(0xc0 | (u >> 6));
                *p++ = char(0x80 | (u & 0x3f));
            } else if (QChar::isHighSurrogate(u) && i + 1 < n
                && QChar::isLowSurrogate(s.at(i + 1).unicode())) {
                const char32_t c = QChar::surrogateToUcs4(u, s.at(++i).unicode());
                *p++ = char(0xf0 | (c >> 18));
                *p++ = char(0x80 | ((c >> 12) & 0x3f));
                *p++ = char(0x80 | ((c >> 6) & 0x3f));
                *p++ = char(0x80 | (c & 0x3f));
            } else if (QChar::isSurrogate(u)) {
                p = hexa(p, u);
            } else {
                *p++ = char(0xe0 | (u >> 12));
                *p++ = char(0x80 | ((u >> 6) & 0x3f));
                *p++ = char(0x80 | (u & 0x3f));
            }
        }
        *p++ = '"';
        m_tamanho = p - m_base;
    }

    QByteArray& m_saida;
    char* m_base = nullptr; // m_saida's bytes, fetched again only when it grows
    qsizetype m_tamanho = 0; // bytes written; the buffer is larger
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
    DbLocal::LeituraDireta q("SELECT nome, confirmacoes_desde FROM meu_cadastro WHERE id = 1 LIMIT 1");
    if (!q.proxima())
        return {};
    return { q.texto(0).trimmed(), q.texto(1).trimmed() };
}

// A date and a start as the tables keep them.
using DataEHora = QPair<QString, QString>;

// The missed appointments of the period: date and start -> charged.
QHash<DataEHora, bool> faltas(const QDate& de, const QDate& ate)
{
    QHash<DataEHora, bool> mapa;
    DbLocal::LeituraDireta q("SELECT data, horario, cobrar FROM agenda_realizada "
                             "WHERE data BETWEEN ? AND ? AND compareceu = 0");
    q.ligar(de.toString(Qt::ISODate)).ligar(ate.toString(Qt::ISODate));
    while (q.proxima())
        mapa.insert({ q.texto(0), q.texto(1) }, q.inteiro(2) == 1);
    return mapa;
}

bool ehParticula(QStringView palavra)
{
    // No particle is longer than three letters, in any case.
    if (palavra.size() > 3)
        return false;
    static const QStringList particulas { QStringLiteral("da"), QStringLiteral("de"), QStringLiteral("do"),
        QStringLiteral("das"), QStringLiteral("dos"), QStringLiteral("e"), QStringLiteral("di"),
        QStringLiteral("du"), QStringLiteral("d'") };
    // A word of plain ASCII letters, as nearly every name's, is lowered in
    // place; any other goes through the full Unicode lowering.
    char16_t minusculas[3];
    for (qsizetype i = 0; i < palavra.size(); ++i) {
        const char16_t c = palavra.at(i).unicode();
        if (c >= 0x80)
            return particulas.contains(palavra.toString().toLower());
        minusculas[i] = c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
    }
    return particulas.contains(QStringView(minusculas, palavra.size()));
}

// The first character of `palavra` in upper case; a character outside the
// basic plane (an emoji) is kept whole.
QString inicial(QStringView palavra)
{
    const qsizetype tamanho = palavra.at(0).isHighSurrogate() && palavra.size() > 1 ? 2 : 1;
    return palavra.left(tamanho).toString().toUpper();
}

struct Paciente {
    int id = 0;
    int atendimento = 0;
    QString nome;
};

Paciente pacienteDe(const Agenda::HorarioDia& h)
{
    if (h.tipo() == Agenda::HorarioDia::Tipo::Encaixe)
        return { h.excecao.idPacienteSubstituto, h.excecao.idAtendimentoSubstituto,
            h.excecao.nomePacienteSubstituto };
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

// chaveDoItem with the date already written ("yyyy-MM-dd"): plain ASCII.
std::string chaveNoDia(const Agenda::HorarioDia& horario, std::string_view dia)
{
    if (horario.tipo() == Agenda::HorarioDia::Tipo::Encaixe)
        return "e:" + std::to_string(horario.excecao.id);
    return std::string("s:").append(std::to_string(horario.semanal.id)).append(1, ':').append(dia);
}

// What a version hashes, in UTF-8, without an allocation for the usual sizes.
class TextoDaVersao {
public:
    void anexar(std::string_view s) { m_bytes.append(s.data(), qsizetype(s.size())); }
    void anexar(QStringView s)
    {
        if (std::all_of(s.begin(), s.end(), [](QChar c) { return c.unicode() < 0x80; })) {
            for (const QChar c : s)
                m_bytes.append(char(c.unicode()));
        } else {
            const QByteArray utf8 = s.toUtf8();
            m_bytes.append(utf8.constData(), utf8.size());
        }
    }
    void anexar(int n)
    {
        char t[12];
        const auto fim = std::to_chars(t, t + sizeof t, n).ptr;
        m_bytes.append(t, fim - t);
    }
    void separar() { m_bytes.append('|'); }
    QByteArrayView bytes() const { return QByteArrayView(m_bytes.constData(), m_bytes.size()); }

private:
    QVarLengthArray<char, 128> m_bytes;
};

// versaoDoItem from the key, the patient, the date and the two times as the
// version hashes them: 12 hexadecimal digits, empty when the digest fails.
std::string versao(
    std::string_view chave, const Paciente& p, std::string_view dia, QStringView inicio, QStringView fim)
{
    TextoDaVersao texto;
    texto.anexar(chave);
    texto.separar();
    texto.anexar(p.id);
    texto.separar();
    texto.anexar(p.atendimento);
    texto.separar();
    texto.anexar(dia);
    texto.separar();
    texto.anexar(inicio);
    texto.separar();
    texto.anexar(fim);
    unsigned char resumo[32];
    if (!Resumo::sha256(texto.bytes(), resumo))
        return {};
    static const char digitos[] = "0123456789abcdef";
    std::string hexa(12, '0');
    for (int i = 0; i < 6; ++i) {
        hexa[size_t(2 * i)] = digitos[resumo[i] >> 4];
        hexa[size_t(2 * i + 1)] = digitos[resumo[i] & 15];
    }
    return hexa;
}

} // namespace

QString chaveDoItem(const Agenda::HorarioDia& horario, const QDate& data)
{
    return QString::fromStdString(chaveNoDia(horario, data.toString(Qt::ISODate).toStdString()));
}

QString versaoDoItem(const Agenda::HorarioDia& horario, const QDate& data)
{
    const std::string dia = data.toString(Qt::ISODate).toStdString();
    return QString::fromStdString(versao(chaveNoDia(horario, dia), pacienteDe(horario), dia,
        ApiAvisos::horarioIso(horario.semanal.inicio), ApiAvisos::horarioIso(horario.semanal.fim)));
}

QString abreviarNome(const QString& nome, int formato)
{
    const QString simples = nome.simplified();
    if (formato == Completo || simples.isEmpty())
        return simples;
    // The words that are not particles, as views into `simples` (which has
    // single spaces between words and none around them).
    QVarLengthArray<QStringView, 8> palavras;
    for (const QStringView palavra : QStringView(simples).tokenize(u' '))
        if (!ehParticula(palavra))
            palavras.append(palavra);
    if (palavras.isEmpty())
        return simples;
    QString saida;
    saida.reserve(simples.size() + 2);
    if (formato == Iniciais) {
        for (qsizetype i = 0; i < palavras.size(); ++i) {
            if (i > 0)
                saida += u' ';
            saida += inicial(palavras.at(i));
            saida += u'.';
        }
        return saida;
    }
    if (palavras.size() == 1)
        return palavras.first().toString();
    for (qsizetype i = 0; i + 1 < palavras.size(); ++i) {
        saida += palavras.at(i);
        saida += u' ';
    }
    saida += inicial(palavras.last());
    saida += u'.';
    return saida;
}

TextoDoRetrato montarRetrato()
{
    const int formato = lerFormatoNome();
    const QDate hoje = Relogio::hoje();
    const QDate fim = hoje.addDays(kDias - 1);
    // Window-wide reads, so the days cost a few queries each and the
    // appointments none.
    const Confirmacoes::EstadosDoPeriodo estados(hoje, fim);
    const QHash<DataEHora, bool> ausencias = faltas(hoje, fim);
    const QList<QList<Agenda::HorarioDia>> periodo
        = Agenda::horariosDoPeriodo(hoje, kDias, QStringLiteral("01h00"));
    const QList<Feriados::SemAtendimento> folgas = Feriados::semAtendimentoNoPeriodo(hoje, kDias);
    const Cadastro cadastro = lerCadastro();

    // A name comes back every week: each is shortened once. A node-based
    // map, so what it hands out stays in place while later names are added.
    std::unordered_map<QString, QString> nomes;
    const auto nomeDe = [&nomes, formato](const QString& nome) -> const QString& {
        auto n = nomes.find(nome);
        if (n == nomes.end())
            n = nomes.emplace(nome, abreviarNome(nome, formato)).first;
        return n->second;
    };

    TextoDoRetrato retrato;
    Json j(retrato.m_texto, 96 * 1024);
    j.abrir('{');
    j.chave("dias");
    j.abrir('[');
    QList<const Agenda::HorarioDia*> vagos;
    for (int i = 0; i < kDias; ++i) {
        const QDate data = hoje.addDays(i);
        const QString dia = Fmt::dataIso(data);
        const std::string diaAscii = dia.toStdString();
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
            const Hora inicio(h.semanal.inicio);
            const Hora termino(h.semanal.fim);
            const char16_t* confirmacao = textoDoEstado(estados.estado(p.id, dia, h.semanal.inicio));
            const auto falta = ausencias.constFind({ dia, h.semanal.inicio });
            const std::string chave = chaveNoDia(h, diaAscii);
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
                j.inteiroEmTexto(p.id);
                j.fechar('}');
            }
            j.chave("sessao");
            j.abrir('{');
            j.chave("id");
            j.ascii(chave);
            j.chave("v");
            j.ascii(versao(chave, p, diaAscii, inicio.iso, termino.iso));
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
            j.texto(Hora(h->semanal.fim).telefone);
            j.chave("inicio");
            j.texto(Hora(h->semanal.inicio).telefone);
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
    j.terminar();
    return retrato;
}

QByteArray TextoDoRetrato::doCelular(const QString& geradoEm, const Celular& celular) const
{
    QByteArray carimbo;
    Json j(carimbo);
    j.chave("gerado_em");
    j.texto(geradoEm);
    j.terminar();
    QByteArray saida;
    saida.reserve(m_texto.size() + carimbo.size() + 24);
    saida.append(m_texto.constData(), m_antesDoInicio)
        .append(carimbo)
        .append(',')
        .append(m_texto.constData() + m_antesDoInicio, m_antesDoProfissional - m_antesDoInicio)
        .append(permissaoDoCelular(celular.celularId) ? "\"pode_alterar\":true," : "\"pode_alterar\":false,")
        .append(m_texto.constData() + m_antesDoProfissional, m_texto.size() - m_antesDoProfissional);
    return saida;
}

} // namespace AgendaCelular
