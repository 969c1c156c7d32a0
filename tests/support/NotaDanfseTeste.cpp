/*
 * Builds what a printed invoice starts from: the document of xml goes through guardado into its
 * stored form, and nota writes that text into a row tied to the id from paciente. The patient is
 * therefore inserted before the note. The row's amount and month match the document: 150 and March
 * 2025.
 */
#include "NotaDanfseTeste.h"

#include "BancoTeste.h"
#include "FerramentasTeste.h"

#include "nfse/NfseTabelas.h"

#include <QStringList>

namespace NotaDanfseTeste {

// Like-named fields differ in value. The note's number is 123, while the outer signature carries
// an nNFSe of 999 and the inner one an xNome, which a search by tag name alone could pick up. The
// tax follows the applied rate, 150.00 * 2.00 % = 3.00, not the request's pAliq of 5.00. The
// client's name holds escaped characters, and the description a real line break.
QByteArray xml()
{
    return QByteArrayLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<NFSe xmlns=\"http://www.sped.fazenda.gov.br/nfse\" versao=\"1.00\">"
        "<infNFSe Id=\"NFS35503082212345678000199000000000012325031234567890\">"
        "<xLocEmi>São Paulo</xLocEmi><xLocPrestacao>São Paulo</xLocPrestacao><nNFSe>123</nNFSe>"
        "<xTribNac>Psicologia e psicanálise</xTribNac><dhProc>2025-03-10T14:22:31-03:00</dhProc>"
        "<emit><CNPJ>12345678000199</CNPJ><IM>1234567</IM><xNome>Clínica Exemplo Ltda</xNome>"
        "<enderNac><xLgr>Rua das Flores</xLgr><nro>100</nro><xCpl>Sala 2</xCpl><xBairro>Centro</xBairro>"
        "<cMun>3550308</cMun><UF>SP</UF><CEP>01001000</CEP></enderNac>"
        "<fone>11987654321</fone><email>clinica@exemplo.com.br</email></emit>"
        "<valores><vLiq>150.00</vLiq><pAliqAplic>2.00</pAliqAplic><vISSQN>3.00</vISSQN></valores>"
        "<DPS versao=\"1.00\"><infDPS Id=\"DPS355030821234567800019900001000000000000001\">"
        "<tpAmb>1</tpAmb><dhEmi>2025-03-10T14:20:00-03:00</dhEmi><serie>1</serie><nDPS>45</nDPS>"
        "<dCompet>2025-03-01</dCompet>"
        "<prest><CNPJ>12345678000199</CNPJ><regTrib><opSimpNac>3</opSimpNac></regTrib></prest>"
        "<toma><CPF>12345678909</CPF><xNome>Maria &amp; Filhos &lt;b&gt;</xNome>"
        "<email>maria@exemplo.com.br</email></toma>"
        "<serv><cServ><cTribNac>041601</cTribNac><xDescServ>Sessões de psicoterapia\nMarço</xDescServ>"
        "<cNBS>123019800</cNBS></cServ></serv>"
        "<valores><vServPrest><vServ>150.00</vServ></vServPrest>"
        "<trib><tribMun><tribISSQN>1</tribISSQN><tpRetISSQN>1</tpRetISSQN><pAliq>5.00</pAliq></tribMun>"
        "<totTrib><pTotTribSN>6.00</pTotTribSN></totTrib></trib></valores>"
        "</infDPS><Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo><xNome>assinatura</xNome>"
        "</SignedInfo><SignatureValue>AAAA</SignatureValue></Signature></DPS>"
        "</infNFSe><Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignatureValue>BBBB</SignatureValue>"
        "<nNFSe>999</nNFSe></Signature></NFSe>");
}

// A tool that fails gives a null string, not a failed test, so the caller has to check the result
// before storing it.
QString guardado(const QByteArray& xml)
{
    QByteArray gz;
    QByteArray b64;
    // -n keeps name and time out of the gzip header, so the same document gives the same text.
    if (FerramentasTeste::rodar(QStringLiteral("gzip"), { QStringLiteral("-c"), QStringLiteral("-n") }, xml, &gz)
        != 0)
        return QString();
    // -w0 stops base64 from breaking the text into lines.
    if (FerramentasTeste::rodar(QStringLiteral("base64"), { QStringLiteral("-w0") }, gz, &b64) != 0)
        return QString();
    return QString::fromLatin1(b64);
}

int paciente(const QString& nome, const QString& email, bool querEmail)
{
    return BancoTeste::inserir(
        QStringLiteral("INSERT INTO meus_pacientes (nome, email, nf_email, emitir_nf) VALUES (?, ?, ?, 1)"),
        { nome, email, querEmail ? 1 : 0 });
}

int nota(int idPaciente, const QString& armazenado, const QString& situacao, const QString& ambiente)
{
    // Lets the insert work in a database where no invoice code has run yet.
    Nfse::garantirTabelas();
    return BancoTeste::inserir(
        QStringLiteral("INSERT INTO nfse_notas (ambiente, id_paciente, competencia, valor, situacao, "
                       "nfse_xml_gz_b64) VALUES (?, ?, '2025-03', 150, ?, ?)"),
        { ambiente, idPaciente, situacao, armazenado });
}

} // namespace NotaDanfseTeste
