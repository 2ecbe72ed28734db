#pragma once
// The versions pane: the current versions on the maker's site and the newest packages already
// downloaded into PastaVersoes.

namespace vvz {

class Aplicacao;

/// Asks the site for the current versions: sets VersaoSite (cut to major, minor and the last
/// two revision digits) and VersaoSiteOF, or SiteInacessivel on failure.
void pBuscarVersoesSite(Aplicacao& app);

/// (Re)fills tvVersoes and sets VersaoBaixada and VersaoBaixadaOF.
void pCarregarVersoes(Aplicacao& app);

}  // namespace vvz
