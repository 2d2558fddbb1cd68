/*
 * Keeps the user's preferences, the cache limits and the remembered login in one INI file, whose
 * path is built from the executable's name and the user folder. Loaders open the file afresh, fall
 * back to defaults for what is absent, and the preference loaders also replace out-of-range
 * values. Savers reopen it, change just their own keys and write it back, so the groups share the
 * file without erasing each other. Nothing is held in memory between calls.
 */
#include "config/uConfiguracoes.h"

#include "app/uDominio.h"
#include "config/uIni.h"
#include "config/uPlataforma.h"

#include <filesystem>

namespace {

// Loaders and savers share these section names; changing one orphans the values already stored
// under the old name.
constexpr const char* SecaoConsulta = "Consulta";
constexpr const char* SecaoPrograma = "Programa";
constexpr const char* SecaoLogin = "Login";
constexpr const char* SecaoCache = "Cache";

std::filesystem::path CaminhoConfiguracoes() {
    return CaminhoDeUtf8(ArquivoConfiguracoes());
}

} // namespace

std::string NomeAplicacao() {
    const std::string Executavel = CaminhoExecutavel();
    // stem() drops the folder and the last extension only: "/opt/consulta.v2.exe" gives
    // "consulta.v2". Renaming the executable therefore points the program to another configuration
    // file.
    const std::string Nome =
        Executavel.empty() ? std::string() : Utf8DeCaminho(CaminhoDeUtf8(Executavel).stem());
    // Sem o executável (caso raro), um nome fixo ainda mantém preferências e cache juntos.
    return Nome.empty() ? std::string("TarvelindaroConsulta") : Nome;
}

std::string PastaUsuario() {
    const std::string Pasta = PastaUsuarioPlataforma();
    // Sem pasta do usuário, a pasta corrente: melhor que gravar na raiz do disco.
    return Pasta.empty() ? Utf8DeCaminho(std::filesystem::current_path()) : Pasta;
}

std::string ArquivoConfiguracoes() {
    const std::string Nome = NomeAplicacao();
    // The name serves twice, as folder and as file: with "consulta" the result is <user
    // folder>/consulta/consulta.cfg.
    return Utf8DeCaminho(CaminhoDeUtf8(PastaUsuario()) / CaminhoDeUtf8(Nome) / CaminhoDeUtf8(Nome + ".cfg"));
}

TConfiguracoes CarregarConfiguracoes() {
    // A default-constructed object supplies the fallbacks, so the default values live in the type
    // and not here.
    const TConfiguracoes Padrao;
    const TArquivoIni Ini = TArquivoIni::Abrir(CaminhoConfiguracoes());

    TConfiguracoes Config;
    Config.Estado = Ini.LerTexto(SecaoConsulta, "Estado", Padrao.Estado);
    Config.ResultadosPorPagina =
        Ini.LerInteiro(SecaoConsulta, "ResultadosPorPagina", Padrao.ResultadosPorPagina);
    Config.Regime = Ini.LerTexto(SecaoConsulta, "Regime", Padrao.Regime);
    Config.Referencia = Ini.LerTexto(SecaoConsulta, "Referencia", Padrao.Referencia);
    Config.AbaInicial = Ini.LerTexto(SecaoPrograma, "AbaInicial", Padrao.AbaInicial);
    Config.CarregarInsumosAoIniciar =
        Ini.LerBooleano(SecaoPrograma, "CarregarInsumosAoIniciar", Padrao.CarregarInsumosAoIniciar);
    Config.ConfirmarAoSair = Ini.LerBooleano(SecaoPrograma, "ConfirmarAoSair", Padrao.ConfirmarAoSair);

    // The file can be edited by hand, so values with a fixed set of choices are checked after
    // reading. A page size of 30, for instance, becomes 20, not the nearest choice.
    const int32_t Paginas = Config.ResultadosPorPagina;
    if (Paginas != 20 && Paginas != 50 && Paginas != 100)
        Config.ResultadosPorPagina = 20;
    if (Config.Regime != RegimeDesonerado && Config.Regime != RegimeNaoDesonerado &&
        Config.Regime != RegimeSemEncargos && Config.Regime != RegimeTodos)
        Config.Regime = RegimeDesonerado;
    if (Config.AbaInicial != "INSUMOS" && Config.AbaInicial != "COMPOSICOES")
        Config.AbaInicial = "INSUMOS";
    return Config;
}

void SalvarConfiguracoes(const TConfiguracoes& Config) {
    const auto Caminho = CaminhoConfiguracoes();
    // Relê o arquivo para não perder o que outros gravaram (a seção do login, chaves alheias).
    TArquivoIni Ini = TArquivoIni::Abrir(Caminho);
    Ini.Gravar(SecaoConsulta, "Estado", Config.Estado);
    Ini.GravarInteiro(SecaoConsulta, "ResultadosPorPagina", Config.ResultadosPorPagina);
    Ini.Gravar(SecaoConsulta, "Regime", Config.Regime);
    Ini.Gravar(SecaoConsulta, "Referencia", Config.Referencia);
    Ini.Gravar(SecaoPrograma, "AbaInicial", Config.AbaInicial);
    Ini.GravarBooleano(SecaoPrograma, "CarregarInsumosAoIniciar", Config.CarregarInsumosAoIniciar);
    Ini.GravarBooleano(SecaoPrograma, "ConfirmarAoSair", Config.ConfirmarAoSair);
    Ini.Salvar(Caminho);
}

TPreferenciasCache CarregarPreferenciasCache() {
    const TPreferenciasCache Padrao;
    TPreferenciasCache Preferencias;
    try {
        const TArquivoIni Ini = TArquivoIni::Abrir(CaminhoConfiguracoes());
        Preferencias.LimiteMB = Ini.LerInteiro(SecaoCache, "LimiteMB", Padrao.LimiteMB);
        // An exception here may come after LimiteMB was already read; the handler returns the
        // untouched defaults, never a half-filled mix.
        Preferencias.ValidadeHoras = Ini.LerInteiro(SecaoCache, "ValidadeHoras", Padrao.ValidadeHoras);
    } catch (...) {
        // Sem o arquivo legível o cache segue com os padrões.
        return Padrao;
    }
    // The two lower bounds differ: a limit of 0 MB goes back to the default, while a validity of 0
    // hours is kept, because it means that a stored response never counts as valid.
    if (Preferencias.LimiteMB < 1)
        Preferencias.LimiteMB = Padrao.LimiteMB;
    if (Preferencias.ValidadeHoras < 0)
        Preferencias.ValidadeHoras = Padrao.ValidadeHoras;
    return Preferencias;
}

void SalvarPreferenciasCache(const TPreferenciasCache& Preferencias) {
    const auto Caminho = CaminhoConfiguracoes();
    // Reopened for the same reason as in SalvarConfiguracoes: the other sections must survive the
    // rewrite.
    TArquivoIni Ini = TArquivoIni::Abrir(Caminho);
    Ini.GravarInteiro(SecaoCache, "LimiteMB", Preferencias.LimiteMB);
    Ini.GravarInteiro(SecaoCache, "ValidadeHoras", Preferencias.ValidadeHoras);
    Ini.Salvar(Caminho);
}

TLoginLembrado CarregarLoginLembrado() {
    const TArquivoIni Ini = TArquivoIni::Abrir(CaminhoConfiguracoes());
    TLoginLembrado Login;
    Login.Email = Ini.LerTexto(SecaoLogin, "Email", "");
    Login.LembrarEmail = Ini.LerBooleano(SecaoLogin, "LembrarEmail", false);
    return Login;
}

void SalvarLoginLembrado(bool Lembrar, const std::string& Email) {
    const auto Caminho = CaminhoConfiguracoes();
    TArquivoIni Ini = TArquivoIni::Abrir(Caminho);
    if (Lembrar) {
        Ini.Gravar(SecaoLogin, "Email", Aparar(Email));
        Ini.GravarBooleano(SecaoLogin, "LembrarEmail", true);
    } else {
        // Opting out removes the stored address itself, not just the flag, so the next load
        // returns an empty Email.
        Ini.Apagar(SecaoLogin, "Email");
        Ini.GravarBooleano(SecaoLogin, "LembrarEmail", false);
    }
    Ini.Salvar(Caminho);
}
