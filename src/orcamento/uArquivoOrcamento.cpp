/*
 * Writes and reads budgets as JSON text, keeps recovery copies of them and stores the list of
 * recent files in the preferences. Saving goes from JsonOrcamento through Despejar to Gravar;
 * opening goes from LerArquivo through ConferirTopo, which judges format and version, to LerCorpo,
 * which checks the members and then the value ranges. A recovery copy wraps the same budget JSON
 * in an outer object that adds the source path. Saving and opening report failure as false plus a
 * message, while GravarOrcamentosRecentes lets exceptions through.
 */
#include "orcamento/uArquivoOrcamento.h"

#include "app/uDominio.h"
#include "config/uConfiguracoes.h"
#include "config/uIni.h"
#include "config/uPlataforma.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace {

// Differs from FormatoOrcamento on purpose of the check in ConferirTopo: a recovery copy is
// refused when opened as a budget, and a budget file is skipped when the recovery folder is
// listed.
constexpr const char* FormatoRecuperacao = "tarvelindaro-orcamento-recuperacao";

// These two words are part of the file format: LerCorpo compares against the same literals and
// refuses any other, so both places must change together.
const char* TextoTipo(TTipoItemOrcamento Tipo) {
    return Tipo == TTipoItemOrcamento::Insumo ? "insumo" : "composicao";
}

TJson JsonBase(const TBasePreco& Base) {
    TJson Json = TJson::object();
    Json["estado"] = Base.Estado;
    Json["regime"] = Base.Regime;
    Json["referencia"] = Base.Referencia;
    return Json;
}

// Member names and the number of decimal places here are a contract with LerCorpo: 2 for bdi and
// custo_unitario, 4 for quantidade. A place count changed on one side only would make existing
// files read differently or be refused.
TJson JsonOrcamento(const TOrcamento& Orcamento) {
    TJson Json = TJson::object();
    Json["formato"] = FormatoOrcamento;
    Json["versao"] = VersaoOrcamento;
    Json["obra"] = Orcamento.Obra;
    Json["estado"] = Orcamento.Base.Estado;
    Json["regime"] = Orcamento.Base.Regime;
    Json["referencia"] = Orcamento.Base.Referencia;
    Json["bdi"] = TextoDecimal(Orcamento.Bdi, 2);
    TJson Etapas = TJson::array();
    for (const TEtapaOrcamento& Etapa : Orcamento.Etapas) {
        TJson JEtapa = TJson::object();
        JEtapa["nome"] = Etapa.Nome;
        TJson Itens = TJson::array();
        for (const TItemOrcamento& Item : Etapa.Itens) {
            TJson JItem = TJson::object();
            JItem["codigo"] = Item.Codigo;
            JItem["tipo"] = TextoTipo(Item.Tipo);
            JItem["descricao"] = Item.Descricao;
            JItem["unidade"] = Item.Unidade;
            JItem["quantidade"] = TextoDecimal(Item.Quantidade, 4);
            // Sem preço na base fica nulo: nunca um zero que entraria nas somas de quem lê.
            JItem["custo_unitario"] = Item.Custo ? TJson(TextoDecimal(*Item.Custo, 2)) : TJson(nullptr);
            // Each item carries its own base, nested, besides the budget's base at the top level,
            // because the two are separate fields in the model and may differ.
            JItem["base"] = JsonBase(Item.Base);
            Itens.push_back(std::move(JItem));
        }
        JEtapa["itens"] = std::move(Itens);
        Etapas.push_back(std::move(JEtapa));
    }
    Json["etapas"] = std::move(Etapas);
    return Json;
}

std::string Despejar(const TJson& Json) {
    // Texto vindo do serviço com UTF-8 inválido não derruba a gravação: o byte ruim vira U+FFFD.
    return Json.dump(2, ' ', false, TJson::error_handler_t::replace) + "\n";
}

// Leitura estrita: qualquer membro faltando ou do tipo errado torna o arquivo corrompido.
struct TLeitor {
    // Starts true and is only ever lowered, so several reads can run in a row and be judged by one
    // test afterwards. Until that test, the values returned may be empty placeholders.
    bool Ok = true;
    std::string Texto(const TJson& Objeto, const char* Membro) {
        const auto It = Objeto.find(Membro);
        if (It == Objeto.end() || !It->is_string()) {
            Ok = false;
            return {};
        }
        return It->get<std::string>();
    }
    const TJson& Membro(const TJson& Objeto, const char* Nome) {
        // The function returns a reference, so the missing case needs an object that outlives the
        // call. Being null, it also fails the is_array and is_object tests the callers make next.
        static const TJson Nulo;
        const auto It = Objeto.find(Nome);
        if (It == Objeto.end()) {
            Ok = false;
            return Nulo;
        }
        return *It;
    }
    TBasePreco Base(const TJson& Objeto) {
        TBasePreco Base;
        // Also covers the null that Membro returns when the member is missing, so an item without
        // a base makes the file corrupted.
        if (!Objeto.is_object()) {
            Ok = false;
            return Base;
        }
        Base.Estado = Texto(Objeto, "estado");
        Base.Regime = Texto(Objeto, "regime");
        Base.Referencia = Texto(Objeto, "referencia");
        return Base;
    }
};

// Os valores que a janela aceitaria: o BDI e a quantidade nos tetos da edição, o custo não negativo e no
// seu teto; e as somas dos totais (cada item já cabe em 64 bits pelos tetos) sem passar de 64 bits.
bool ValoresNaFaixa(const TOrcamento& Orcamento) {
    if (Orcamento.Bdi < 0 || Orcamento.Bdi > MaximoBdi)
        return false;
    int64_t Total = 0, CustoDireto = 0;
    for (const TEtapaOrcamento& Etapa : Orcamento.Etapas)
        for (const TItemOrcamento& Item : Etapa.Itens) {
            if (Item.Quantidade < 0 || Item.Quantidade > MaximaQuantidade)
                return false;
            // An item without price adds nothing to the totals, so only its quantity is checked.
            if (!Item.Custo)
                continue;
            if (*Item.Custo < 0 || *Item.Custo > MaximoCustoUnitario)
                return false;
            // The range tests above must come first: they bound the factors that ValoresItem
            // multiplies.
            const TValoresItem Valores = ValoresItem(Item, Orcamento.Bdi);
            // Compares with the room left instead of adding first, since signed overflow is
            // undefined. With Total at INT64_MAX - 10, an item of 11 is refused before the sum is
            // made. The subtraction itself cannot overflow because both sums start at zero and
            // grow only by values from non-negative items.
            if (Valores.Total > INT64_MAX - Total || Valores.CustoDireto > INT64_MAX - CustoDireto)
                return false;
            Total += Valores.Total;
            CustoDireto += Valores.CustoDireto;
        }
    return true;
}

// Fills a local budget and moves it into Saida only after the last check, so no early return
// leaves the caller with a half-read one.
bool LerCorpo(const TJson& Json, TOrcamento& Saida) {
    TLeitor L;
    TOrcamento Orcamento;
    Orcamento.Obra = L.Texto(Json, "obra");
    Orcamento.Base.Estado = L.Texto(Json, "estado");
    Orcamento.Base.Regime = L.Texto(Json, "regime");
    Orcamento.Base.Referencia = L.Texto(Json, "referencia");
    // L.Ok is tested twice because the operands run left to right: the first covers the four texts
    // above, the second a missing bdi, whose read happens inside this very condition.
    if (!L.Ok || !LerTextoDecimal(L.Texto(Json, "bdi"), 2, Orcamento.Bdi) || !L.Ok)
        return false;
    const TJson& Etapas = L.Membro(Json, "etapas");
    if (!Etapas.is_array())
        return false;
    for (const TJson& JEtapa : Etapas) {
        if (!JEtapa.is_object())
            return false;
        TEtapaOrcamento Etapa;
        Etapa.Nome = L.Texto(JEtapa, "nome");
        const TJson& Itens = L.Membro(JEtapa, "itens");
        // Itens may be the shared null when the member is missing, so its type must be confirmed
        // before the loop walks it.
        if (!L.Ok || !Itens.is_array())
            return false;
        for (const TJson& JItem : Itens) {
            if (!JItem.is_object())
                return false;
            TItemOrcamento Item;
            Item.Codigo = L.Texto(JItem, "codigo");
            const std::string Tipo = L.Texto(JItem, "tipo");
            if (Tipo == "insumo")
                Item.Tipo = TTipoItemOrcamento::Insumo;
            else if (Tipo == "composicao")
                Item.Tipo = TTipoItemOrcamento::Composicao;
            else
                return false;
            Item.Descricao = L.Texto(JItem, "descricao");
            Item.Unidade = L.Texto(JItem, "unidade");
            if (!LerTextoDecimal(L.Texto(JItem, "quantidade"), 4, Item.Quantidade))
                return false;
            // Null and missing are different here. A null cost is an item without price and is
            // accepted; a missing member also comes back as null, but it lowers L.Ok and the test
            // after the base refuses it.
            const TJson& Custo = L.Membro(JItem, "custo_unitario");
            if (Custo.is_string()) {
                int64_t Centavos = 0;
                if (!LerTextoDecimal(Custo.get<std::string>(), 2, Centavos))
                    return false;
                Item.Custo = Centavos;
            } else if (!Custo.is_null()) {
                return false;
            }
            Item.Base = L.Base(L.Membro(JItem, "base"));
            if (!L.Ok)
                return false;
            Etapa.Itens.push_back(std::move(Item));
        }
        Orcamento.Etapas.push_back(std::move(Etapa));
    }
    // Ranges are checked last because the running totals need all the items and the final BDI.
    if (!L.Ok || !ValoresNaFaixa(Orcamento))
        return false;
    Saida = std::move(Orcamento);
    return true;
}

std::string MensagemCorrompido(const std::string& Nome) {
    return "O arquivo \"" + Nome + "\" está incompleto ou corrompido e não pode ser aberto.";
}

// Confere formato e versão do topo; Formato é o esperado.
bool ConferirTopo(const TJson& Json, const char* Formato, const std::string& Nome, std::string& Mensagem) {
    // The callers parse with exceptions turned off, so a syntax error arrives here as a discarded
    // value instead of a throw.
    if (Json.is_discarded()) {
        Mensagem = MensagemCorrompido(Nome);
        return false;
    }
    const auto ItFormato = Json.is_object() ? Json.find("formato") : Json.end();
    if (!Json.is_object() || ItFormato == Json.end() || !ItFormato->is_string() ||
        ItFormato->get<std::string>() != Formato) {
        Mensagem = "O arquivo \"" + Nome + "\" não é um orçamento do Tarvelindaro Consulta.";
        return false;
    }
    const auto ItVersao = Json.find("versao");
    // The version must be a JSON integer of at least 1: a text "1", a 1.0 or a 0 counts as
    // corruption.
    if (ItVersao == Json.end() || !ItVersao->is_number_integer() || ItVersao->get<int64_t>() < 1) {
        Mensagem = MensagemCorrompido(Nome);
        return false;
    }
    // A newer version gets its own message, and gets it before the body is read, because a later
    // format could fail in LerCorpo and be wrongly reported as corrupted. With VersaoOrcamento at
    // 1, a file marked 2 stops here.
    if (ItVersao->get<int64_t>() > VersaoOrcamento) {
        Mensagem = "O arquivo \"" + Nome + "\" foi gravado por uma versão mais nova do programa (formato " +
                   std::to_string(ItVersao->get<int64_t>()) + ") e não pode ser aberto. Atualize o programa.";
        return false;
    }
    return true;
}

bool LerArquivo(const std::string& Arquivo, std::string& Texto, std::string& Mensagem) {
    // Binary mode keeps the bytes as they are on disk; text mode on Windows would translate line
    // endings.
    std::ifstream Entrada(CaminhoDeUtf8(Arquivo), std::ios::binary);
    if (!Entrada) {
        Mensagem = "Não foi possível abrir o arquivo \"" + Arquivo + "\".";
        return false;
    }
    Texto.assign(std::istreambuf_iterator<char>(Entrada), std::istreambuf_iterator<char>());
    if (Entrada.bad()) {
        Mensagem = "Não foi possível ler o arquivo \"" + Arquivo + "\".";
        return false;
    }
    return true;
}

// Turns the exception of the atomic write into false plus its text, and clears Mensagem on success
// so an old error does not linger in the caller's variable.
bool Gravar(const std::string& Arquivo, const std::string& Texto, std::string& Mensagem) {
    try {
        GravarArquivoAtomico(CaminhoDeUtf8(Arquivo), Texto);
    } catch (const std::exception& Erro) {
        Mensagem = Erro.what();
        return false;
    }
    Mensagem.clear();
    return true;
}

} // namespace

std::string TextoOrcamento(const TOrcamento& Orcamento) {
    return Despejar(JsonOrcamento(Orcamento));
}

bool LerTextoOrcamento(const std::string& Texto, const std::string& Nome, TOrcamento& Orcamento,
                       std::string& Mensagem) {
    // The false argument disables exceptions; ConferirTopo has to run next, since it is what
    // rejects the discarded result before LerCorpo searches it.
    const TJson Json = TJson::parse(Texto, nullptr, false);
    if (!ConferirTopo(Json, FormatoOrcamento, Nome, Mensagem))
        return false;
    if (!LerCorpo(Json, Orcamento)) {
        Mensagem = MensagemCorrompido(Nome);
        return false;
    }
    Mensagem.clear();
    return true;
}

bool SalvarOrcamento(const TOrcamento& Orcamento, const std::string& Arquivo, std::string& Mensagem) {
    return Gravar(Arquivo, TextoOrcamento(Orcamento), Mensagem);
}

bool AbrirOrcamento(const std::string& Arquivo, TOrcamento& Orcamento, std::string& Mensagem) {
    std::string Texto;
    if (!LerArquivo(Arquivo, Texto, Mensagem))
        return false;
    return LerTextoOrcamento(Texto, Arquivo, Orcamento, Mensagem);
}

std::string PastaRecuperacao() {
    return PastaUsuario() + "/" + NomeAplicacao() + "/recuperacao";
}

std::string TextoCopiaRecuperacao(const TOrcamento& Orcamento, const std::string& ArquivoOrigem) {
    TJson Json = TJson::object();
    Json["formato"] = FormatoRecuperacao;
    Json["versao"] = VersaoOrcamento;
    Json["arquivo"] = ArquivoOrigem;
    // The budget goes in whole, with its own formato and versao, but CopiasDeixadas checks only
    // the outer pair before passing this object to LerCorpo.
    Json["orcamento"] = JsonOrcamento(Orcamento);
    return Despejar(Json);
}

bool GravarCopiaRecuperacao(const std::string& Caminho, const TOrcamento& Orcamento,
                            const std::string& ArquivoOrigem, std::string& Mensagem) {
    std::error_code Erro;
    // The error code is not examined: if the folder could not be created, the write below fails
    // and supplies the message.
    std::filesystem::create_directories(CaminhoDeUtf8(Caminho).parent_path(), Erro);
    return Gravar(Caminho, TextoCopiaRecuperacao(Orcamento, ArquivoOrigem), Mensagem);
}

std::vector<TCopiaRecuperacao> CopiasDeixadas(const std::string& Pasta) {
    std::vector<TCopiaRecuperacao> Copias;
    std::error_code Erro;
    // With an error code the iterator does not throw: a folder that does not exist sets Erro, the
    // loop never starts and the list comes back empty.
    std::filesystem::directory_iterator It(CaminhoDeUtf8(Pasta), Erro), Fim;
    // Each continue below still passes through increment, so one unreadable copy does not stop the
    // listing. An error while advancing ends it, keeping the copies gathered so far.
    for (; !Erro && It != Fim; It.increment(Erro)) {
        if (It->path().extension() != ".orcamento")
            continue;
        const std::string Caminho = Utf8DeCaminho(It->path());
        std::string Texto, Mensagem;
        if (!LerArquivo(Caminho, Texto, Mensagem))
            continue;
        const TJson Json = TJson::parse(Texto, nullptr, false);
        if (!ConferirTopo(Json, FormatoRecuperacao, Caminho, Mensagem))
            continue;
        TCopiaRecuperacao Copia;
        Copia.Caminho = Caminho;
        const auto ItArquivo = Json.find("arquivo");
        const auto ItOrcamento = Json.find("orcamento");
        if (ItArquivo == Json.end() || !ItArquivo->is_string() || ItOrcamento == Json.end() ||
            !ItOrcamento->is_object() || !LerCorpo(*ItOrcamento, Copia.Orcamento))
            continue;
        Copia.ArquivoOrigem = ItArquivo->get<std::string>();
        Copias.push_back(std::move(Copia));
    }
    // Directory iteration order is unspecified, so sorting by path gives the same order on each
    // run.
    std::sort(Copias.begin(), Copias.end(),
              [](const TCopiaRecuperacao& A, const TCopiaRecuperacao& B) { return A.Caminho < B.Caminho; });
    return Copias;
}

void ApagarCopiaRecuperacao(const std::string& Caminho) {
    // A caller may pass an empty path when it has no copy; there is then nothing to remove.
    if (Caminho.empty())
        return;
    std::error_code Ignorado;
    std::filesystem::remove(CaminhoDeUtf8(Caminho), Ignorado);
}

std::vector<std::string> RecentesComNovo(std::vector<std::string> Lista, const std::string& Arquivo) {
    // Removing before inserting turns a repeat into a move to the front. With a limit of 5, adding
    // c to a, b, c, d, e gives c, a, b, d, e, and adding f to the same list gives f, a, b, c, d,
    // dropping the oldest.
    std::erase(Lista, Arquivo);
    Lista.insert(Lista.begin(), Arquivo);
    if (Lista.size() > MaximoRecentes)
        Lista.resize(MaximoRecentes);
    return Lista;
}

std::vector<std::string> LerOrcamentosRecentes() {
    std::vector<std::string> Lista;
    try {
        const TArquivoIni Ini = TArquivoIni::Abrir(CaminhoDeUtf8(ArquivoConfiguracoes()));
        for (std::size_t I = 1; I <= MaximoRecentes; ++I) {
            const std::string Valor = Ini.LerTexto("Orcamentos", "Arquivo" + std::to_string(I), "");
            // Gaps in the numbering and repeated paths are skipped, so a section edited by hand
            // still yields a compact list in key order.
            if (!Valor.empty() && std::find(Lista.begin(), Lista.end(), Valor) == Lista.end())
                Lista.push_back(Valor);
        }
    } catch (const std::exception&) {
        // Preferências ilegíveis: lista vazia, como um programa novo.
    }
    return Lista;
}

void GravarOrcamentosRecentes(const std::vector<std::string>& Lista) {
    const std::filesystem::path Caminho = CaminhoDeUtf8(ArquivoConfiguracoes());
    // Opens the existing preferences first, so that saving writes the other sections back along
    // with this one.
    TArquivoIni Ini = TArquivoIni::Abrir(Caminho);
    for (std::size_t I = 1; I <= MaximoRecentes; ++I) {
        const std::string Chave = "Arquivo" + std::to_string(I);
        if (I <= Lista.size())
            Ini.Gravar("Orcamentos", Chave, Lista[I - 1]);
        else
            Ini.Apagar("Orcamentos", Chave);
    }
    Ini.Salvar(Caminho);
}
