/*
 * Fills one declaration with fixed values and returns it by value, so a change made by one test
 * row never reaches another.
 */
#include "support/DpsTeste.h"

namespace DpsTeste {

NfseCore::Dps valida()
{
    NfseCore::Dps d;
    d.dhEmi = "2026-01-15T10:00:00-03:00";
    d.verAplic = "Orvela 0.3.0";
    d.nDPS = "42";
    d.dCompet = "2026-01-15";
    d.cLocEmi = "3550308";
    d.docPrestador = "11222333000181";
    d.cNBS = "123019800";
    d.docTomador = "52998224725";
    d.nomeTomador = "Maria";
    d.xDescServ = "Sessão";
    d.vServ = "150.00";
    return d;
}

} // namespace DpsTeste
