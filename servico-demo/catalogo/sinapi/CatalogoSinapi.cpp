// Fonte de catálogo sobre o banco importado da planilha do SINAPI.

#include "catalogo/Busca.h"
#include "catalogo/sinapi/BancoSinapi.h"
#include "catalogo/sinapi/Sinapi.h"

#include "app/uDominio.h"

#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <unordered_map>

namespace {

class TCatalogoSinapi final : public TFonteCatalogo {
public:
    explicit TCatalogoSinapi(sqlite3* Db) : FDb(Db) {
        // Cada linha de uma página é uma busca no banco: com o arquivo mapeado na memória ela não passa
        // por uma leitura do sistema a cada página do SQLite.
        ExecutarSql(FDb, "PRAGMA mmap_size = 268435456");
        TInstrucao M(FDb, "SELECT mes FROM meses ORDER BY mes");
        while (M.Passo())
            FMeses.push_back(M.ColTexto(0));
        TInstrucao C(FDb, "SELECT chave, codigo FROM codigos_insumo");
        while (C.Passo()) {
            const auto Chave = static_cast<std::size_t>(C.ColInteiro(0));
            FChaves.emplace(C.ColTexto(1), Chave);
            FCodigos.emplace(Chave, C.ColTexto(1));
        }
    }
    ~TCatalogoSinapi() override {
        FPreparadas.clear(); // as instruções antes da conexão
        sqlite3_close(FDb);
    }

    const std::vector<std::string>& Meses() const override { return FMeses; }
    std::optional<std::size_t> PosicaoMes(std::string_view Data) const override {
        for (std::size_t I = 0; I < FMeses.size(); ++I)
            if (FMeses[I] == Data)
                return I;
        return std::nullopt;
    }

    std::optional<std::size_t> InsumoPorCodigo(std::string_view Codigo) const override {
        // Como no catálogo inventado: o exato, senão o código sem os zeros à esquerda ("0370" acha 370).
        if (auto It = FChaves.find(Codigo); It != FChaves.end())
            return It->second;
        if (Aparar(Codigo).empty())
            return std::nullopt;
        const TPesquisa Pesquisa(Codigo);
        for (const auto& [Texto, Chave] : FChaves)
            if (Pesquisa.Casa({}, Texto))
                return Chave;
        return std::nullopt;
    }
    // A busca é a mesma do catálogo inventado (catalogo/Busca.h), sobre os nomes do mês guardados na
    // memória na primeira busca daquele mês.
    std::vector<std::size_t> InsumosPorNome(const std::string& Busca, std::size_t Mes) const override {
        std::lock_guard<std::mutex> G(FTrava);
        return Procurar(NomesDoMes(Mes, false), Busca);
    }
    std::optional<TPrecosItem> PrecoInsumo(std::size_t Chave, std::size_t Uf,
                                           std::size_t Mes) const override {
        std::lock_guard<std::mutex> G(FTrava);
        return PrecoInsumoSemTrava(Codigo(Chave), Uf, Mes);
    }
    // Uma página pede isto para cada linha: vem do que o mês e a UF já deixaram na memória.
    TDadosInsumo Insumo(std::size_t Chave, std::size_t Uf, std::size_t Mes) const override {
        std::lock_guard<std::mutex> G(FTrava);
        TDadosInsumo D;
        const TNomesDoMes& Nomes = NomesDoMes(Mes, false);
        auto Pos = Nomes.Posicao.find(Chave);
        if (Pos == Nomes.Posicao.end()) {
            D.Codigo = Codigo(Chave);
            return D;
        }
        const TNomeBusca& N = Nomes.Itens[Pos->second];
        D.Codigo = N.Codigo;
        D.Nome = N.Mostrado;
        D.Unidade = N.Unidade;
        D.Tipo = N.Classe;
        D.Familia = D.Tipo;
        D.OrigemPreco = N.Origem;
        D.Precos = PrecosDoMes(Mes, Uf, false).Precos[Pos->second];
        return D;
    }

    std::optional<std::size_t> ComposicaoPorCodigo(int64_t Codigo) const override {
        if (Codigo < 0)
            return std::nullopt;
        std::lock_guard<std::mutex> G(FTrava);
        TInstrucao& S = Preparada("SELECT 1 FROM composicoes WHERE codigo = ?1 LIMIT 1");
        S.Inteiro(1, Codigo);
        if (!S.Passo())
            return std::nullopt;
        return static_cast<std::size_t>(Codigo);
    }
    std::vector<std::size_t> ComposicoesPorNome(const std::string& Busca, std::size_t Mes) const override {
        std::lock_guard<std::mutex> G(FTrava);
        return Procurar(NomesDoMes(Mes, true), Busca);
    }
    std::optional<TPrecosItem> PrecoComposicao(std::size_t Chave, std::size_t Uf,
                                               std::size_t Mes) const override {
        std::lock_guard<std::mutex> G(FTrava);
        TMaoObraItem M;
        return PrecoComposicaoSemTrava(static_cast<int64_t>(Chave), Uf, Mes, M);
    }
    TDadosComposicao Composicao(std::size_t Chave, std::size_t Uf, std::size_t Mes) const override {
        std::lock_guard<std::mutex> G(FTrava);
        TDadosComposicao D;
        D.Codigo = static_cast<int64_t>(Chave);
        const TNomesDoMes& Nomes = NomesDoMes(Mes, true);
        auto Pos = Nomes.Posicao.find(Chave);
        if (Pos == Nomes.Posicao.end())
            return D;
        const TNomeBusca& N = Nomes.Itens[Pos->second];
        D.Nome = N.Mostrado;
        D.Unidade = N.Unidade;
        D.Grupo = N.Classe;
        const TPrecosMesUf& P = PrecosDoMes(Mes, Uf, true);
        D.Precos = P.Precos[Pos->second];
        D.MaoObra = P.MaoObra[Pos->second];
        return D;
    }
    std::vector<TItemAnalitico> Itens(std::size_t Chave, std::size_t Uf, std::size_t Mes) const override {
        std::lock_guard<std::mutex> G(FTrava);
        std::vector<TItemAnalitico> R;
        TInstrucao& S = Preparada("SELECT tipo, codigo, nome, unidade, coeficiente FROM itens "
                                  "WHERE mes = ?1 AND composicao = ?2 ORDER BY ordem");
        S.Texto(1, FMeses[Mes]).Inteiro(2, static_cast<int64_t>(Chave));
        while (S.Passo()) {
            TItemAnalitico I;
            I.EhComposicao = S.ColTexto(0) == "COMPOSICAO";
            I.Nome = S.ColTexto(2);
            I.Unidade = S.ColTexto(3);
            I.Quantidade = S.ColReal(4).value_or(0);
            if (I.EhComposicao) {
                I.CodigoComposicao = S.ColInteiro(1);
                TMaoObraItem M;
                I.Precos = PrecoComposicaoSemTrava(I.CodigoComposicao, Uf, Mes, M).value_or(TPrecosItem{});
            } else {
                I.CodigoInsumo = S.ColTexto(1);
                I.Precos = PrecoInsumoSemTrava(I.CodigoInsumo, Uf, Mes).value_or(TPrecosItem{});
            }
            R.push_back(std::move(I));
        }
        return R;
    }
    std::vector<TInsumoExplodido> Explodida(std::size_t Chave, std::size_t Uf,
                                            std::size_t Mes) const override {
        std::lock_guard<std::mutex> G(FTrava);
        TInstrucao& S =
            Preparada("SELECT tipo, codigo, coeficiente FROM itens WHERE mes = ?1 AND composicao = ?2 "
                      "ORDER BY ordem");
        std::map<std::string, double> Quantidades;
        std::set<int64_t> NoCaminho;
        // Desce a árvore multiplicando os coeficientes; uma composição que reaparece no próprio caminho
        // (ciclo na planilha) não é descida de novo.
        std::function<void(int64_t, double, int)> Descer = [&](int64_t Comp, double Fator, int Profundidade) {
            if (Profundidade > 64 || !NoCaminho.insert(Comp).second)
                return;
            std::vector<std::tuple<std::string, std::string, double>> Filhos;
            S.Texto(1, FMeses[Mes]).Inteiro(2, Comp);
            while (S.Passo())
                Filhos.emplace_back(S.ColTexto(0), S.ColTexto(1), S.ColReal(2).value_or(0));
            S.Reiniciar();
            for (const auto& [Tipo, Codigo, Coef] : Filhos) {
                if (Tipo == "COMPOSICAO")
                    Descer(std::stoll(Codigo), Fator * Coef, Profundidade + 1);
                else
                    Quantidades[Codigo] += Fator * Coef;
            }
            NoCaminho.erase(Comp);
        };
        Descer(static_cast<int64_t>(Chave), 1.0, 0);
        std::vector<TInsumoExplodido> R;
        for (const auto& [Codigo, Quantidade] : Quantidades) {
            TDadosInsumo D = DadosInsumo(Codigo, Mes);
            R.push_back({Codigo, D.Nome, D.Unidade, D.Tipo, Quantidade,
                         PrecoInsumoSemTrava(Codigo, Uf, Mes).value_or(TPrecosItem{})});
        }
        return R;
    }

    // A planilha não traz fotos.
    std::optional<TFotoInsumo> Foto(std::string_view) const override { return std::nullopt; }

    // O rodapé da explodida soma as linhas: o custo publicado da composição vem de outra conta e não
    // bateria com as linhas mostradas.
    bool TotalExplodidaSomaLinhas() const override { return true; }

private:
    // O nome normalizado para a busca fica só no índice.
    struct TNomeBusca {
        std::size_t Chave = 0;
        std::string Codigo;
        std::string Mostrado, Unidade, Classe, Origem; // Classe: grupo da composição ou classificação
    };
    struct TNomesDoMes {
        std::vector<TNomeBusca> Itens;
        // As chaves de novo, à parte: a busca devolve as de centenas de achados, e ir buscá-las em cada
        // item (um em cada canto da memória) pesava.
        std::vector<std::size_t> Chaves;
        // Cada linha de uma página procura a sua aqui: num std::map eram uns quinze saltos pela memória.
        std::unordered_map<std::size_t, uint32_t> Posicao; // chave -> posição em Itens
        TIndiceBusca Indice; // um mês real tem milhares de nomes: o índice poupa percorrer todos
    };
    // Os preços de um mês numa UF, na ordem de TNomesDoMes::Itens: uma página mostra vinte linhas, e
    // buscar cada uma no banco custava mais que a busca inteira.
    struct TPrecosMesUf {
        std::vector<TPrecosItem> Precos;
        std::vector<TMaoObraItem> MaoObra;
    };

    // Poucos pares (mês, UF) ficam na memória: os mais recentes.
    const TPrecosMesUf& PrecosDoMes(std::size_t Mes, std::size_t Uf, bool Composicoes) const {
        constexpr std::size_t Guardados = 8;
        auto& Cache = Composicoes ? FPrecosComposicoes : FPrecosInsumos;
        const auto Chave = std::make_pair(Mes, Uf);
        for (auto It = Cache.begin(); It != Cache.end(); ++It)
            if (It->first == Chave) {
                Cache.splice(Cache.begin(), Cache, It);
                return Cache.front().second;
            }
        const TNomesDoMes& Nomes = NomesDoMes(Mes, Composicoes);
        TPrecosMesUf P;
        P.Precos.resize(Nomes.Itens.size());
        P.MaoObra.resize(Nomes.Itens.size());
        TInstrucao& S = Preparada(
            Composicoes
                ? "SELECT codigo, desonerado, nao_desonerado, sem_encargos, mo_desonerado, mo_nao_desonerado "
                  "FROM precos_composicao WHERE mes = ?1 AND uf = ?2"
                : "SELECT codigo, desonerado, nao_desonerado, sem_encargos, NULL, NULL "
                  "FROM precos_insumo WHERE mes = ?1 AND uf = ?2");
        S.Texto(1, FMeses[Mes]).Texto(2, UFs()[Uf]);
        while (S.Passo()) {
            std::size_t ChaveItem = 0;
            if (Composicoes) {
                ChaveItem = static_cast<std::size_t>(S.ColInteiro(0));
            } else if (auto It = FChaves.find(S.ColTexto(0)); It != FChaves.end()) {
                ChaveItem = It->second;
            } else {
                continue;
            }
            auto Pos = Nomes.Posicao.find(ChaveItem);
            if (Pos == Nomes.Posicao.end())
                continue;
            P.Precos[Pos->second] = {S.ColReal(1), S.ColReal(2), S.ColReal(3)};
            P.MaoObra[Pos->second] = {S.ColReal(4), S.ColReal(5)};
        }
        Cache.emplace_front(Chave, std::move(P));
        if (Cache.size() > Guardados)
            Cache.pop_back();
        return Cache.front().second;
    }

    static std::vector<std::size_t> Procurar(const TNomesDoMes& Nomes, const std::string& Busca) {
        const TPesquisa Pesquisa(Busca);
        const std::vector<uint32_t> Posicoes = Nomes.Indice.Procurar(Pesquisa);
        std::vector<std::size_t> R;
        R.reserve(Posicoes.size());
        for (const uint32_t I : Posicoes)
            R.push_back(Nomes.Chaves[I]);
        return R;
    }

    // Na ordem de código, como as buscas devolvem. Chamada com a trava tomada.
    // Uns poucos meses na memória (cerca de 12 MB cada num mês real), os usados por último; um mês que sai
    // leva junto os seus preços guardados.
    const TNomesDoMes& NomesDoMes(std::size_t Mes, bool Composicoes) const {
        constexpr std::size_t MesesGuardados = 4;
        auto& Cache = Composicoes ? FNomesComposicoes : FNomesInsumos;
        auto& Ordem = Composicoes ? FOrdemComposicoes : FOrdemInsumos;
        if (auto It = Cache.find(Mes); It != Cache.end()) {
            Ordem.remove(Mes);
            Ordem.push_front(Mes);
            return It->second;
        }
        while (Cache.size() >= MesesGuardados && !Ordem.empty()) {
            const std::size_t Velho = Ordem.back();
            Ordem.pop_back();
            Cache.erase(Velho);
            (Composicoes ? FPrecosComposicoes : FPrecosInsumos).remove_if([&](const auto& E) {
                return E.first.first == Velho;
            });
        }
        Ordem.push_front(Mes);
        TNomesDoMes Lista;
        std::vector<std::string> Busca;
        TInstrucao& S = Preparada(Composicoes ? "SELECT codigo, nome_busca, nome, unidade, grupo, '' FROM "
                                                "composicoes WHERE mes = ?1 ORDER BY codigo"
                                              : "SELECT codigo, nome_busca, nome, unidade, classificacao, "
                                                "origem FROM insumos WHERE mes = ?1 "
                                                "ORDER BY codigo");
        S.Texto(1, FMeses[Mes]);
        while (S.Passo()) {
            TNomeBusca N;
            if (Composicoes) {
                N.Chave = static_cast<std::size_t>(S.ColInteiro(0));
                N.Codigo = std::to_string(S.ColInteiro(0));
            } else if (auto It = FChaves.find(S.ColTexto(0)); It != FChaves.end()) {
                N.Chave = It->second;
                N.Codigo = S.ColTexto(0);
            } else {
                continue;
            }
            Busca.push_back(S.ColTexto(1));
            N.Mostrado = S.ColTexto(2);
            N.Unidade = S.ColTexto(3);
            N.Classe = S.ColTexto(4);
            N.Origem = S.ColTexto(5);
            Lista.Posicao.emplace(N.Chave, static_cast<uint32_t>(Lista.Itens.size()));
            Lista.Chaves.push_back(N.Chave);
            Lista.Itens.push_back(std::move(N));
        }
        std::vector<std::string_view> Nomes(Busca.begin(), Busca.end()), Codigos;
        for (const auto& N : Lista.Itens)
            Codigos.push_back(N.Codigo);
        Lista.Indice = TIndiceBusca(Nomes, Codigos);
        return Cache.emplace(Mes, std::move(Lista)).first->second;
    }

    // Cada instrução é preparada uma vez e reaproveitada (sempre com a trava tomada): preparar a cada
    // consulta custava mais que a própria busca. A chave é o endereço do texto fixo do SQL.
    TInstrucao& Preparada(const char* Sql) const {
        auto& I = FPreparadas[Sql];
        if (!I)
            I = std::make_unique<TInstrucao>(FDb, Sql);
        I->Reiniciar();
        return *I;
    }

    std::string Codigo(std::size_t Chave) const {
        auto It = FCodigos.find(Chave);
        return It == FCodigos.end() ? std::string() : It->second;
    }

    TDadosInsumo DadosInsumo(const std::string& Codigo, std::size_t Mes) const {
        TDadosInsumo D;
        D.Codigo = Codigo;
        TInstrucao& S = Preparada(
            "SELECT nome, unidade, classificacao, origem FROM insumos WHERE mes = ?1 AND codigo = ?2");
        S.Texto(1, FMeses[Mes]).Texto(2, Codigo);
        if (S.Passo()) {
            D.Nome = S.ColTexto(0);
            D.Unidade = S.ColTexto(1);
            D.Tipo = S.ColTexto(2);
            D.Familia = D.Tipo;
            D.OrigemPreco = S.ColTexto(3);
        }
        return D;
    }

    // Nulo quando o item não está no mês; a média nacional ("BR") não existe na planilha: preços nulos.
    std::optional<TPrecosItem> PrecoInsumoSemTrava(const std::string& Codigo, std::size_t Uf,
                                                   std::size_t Mes) const {
        TInstrucao& Existe = Preparada("SELECT 1 FROM insumos WHERE mes = ?1 AND codigo = ?2");
        Existe.Texto(1, FMeses[Mes]).Texto(2, Codigo);
        if (!Existe.Passo())
            return std::nullopt;
        TPrecosItem P;
        TInstrucao& S = Preparada("SELECT desonerado, nao_desonerado, sem_encargos FROM precos_insumo "
                                  "WHERE mes = ?1 AND codigo = ?2 AND uf = ?3");
        S.Texto(1, FMeses[Mes]).Texto(2, Codigo).Texto(3, UFs()[Uf]);
        if (S.Passo())
            P = {S.ColReal(0), S.ColReal(1), S.ColReal(2)};
        return P;
    }

    std::optional<TPrecosItem> PrecoComposicaoSemTrava(int64_t Codigo, std::size_t Uf, std::size_t Mes,
                                                       TMaoObraItem& MaoObra) const {
        TInstrucao& Existe = Preparada("SELECT 1 FROM composicoes WHERE mes = ?1 AND codigo = ?2");
        Existe.Texto(1, FMeses[Mes]).Inteiro(2, Codigo);
        if (!Existe.Passo())
            return std::nullopt;
        TPrecosItem P;
        TInstrucao& S =
            Preparada("SELECT desonerado, nao_desonerado, sem_encargos, mo_desonerado, mo_nao_desonerado "
                      "FROM precos_composicao WHERE mes = ?1 AND codigo = ?2 AND uf = ?3");
        S.Texto(1, FMeses[Mes]).Inteiro(2, Codigo).Texto(3, UFs()[Uf]);
        if (S.Passo()) {
            P = {S.ColReal(0), S.ColReal(1), S.ColReal(2)};
            MaoObra = {S.ColReal(3), S.ColReal(4)};
        }
        return P;
    }

    sqlite3* FDb;
    mutable std::mutex FTrava; // uma conexão para todas as linhas de execução do servidor
    std::vector<std::string> FMeses;
    std::map<std::string, std::size_t, std::less<>> FChaves;
    std::map<std::size_t, std::string> FCodigos;
    mutable std::map<std::size_t, TNomesDoMes> FNomesInsumos, FNomesComposicoes;
    mutable std::list<std::size_t> FOrdemInsumos, FOrdemComposicoes; // o mês usado por último primeiro
    mutable std::list<std::pair<std::pair<std::size_t, std::size_t>, TPrecosMesUf>> FPrecosInsumos,
        FPrecosComposicoes;
    mutable std::map<const char*, std::unique_ptr<TInstrucao>> FPreparadas;
};

} // namespace

std::unique_ptr<TFonteCatalogo> AbrirCatalogoSinapi(const std::string& Arquivo, std::string& Erro) {
    sqlite3* Db = nullptr;
    if (sqlite3_open_v2(Arquivo.c_str(), &Db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        Erro =
            "não foi possível abrir o catálogo " + Arquivo + ": " + (Db ? sqlite3_errmsg(Db) : "sem memória");
        sqlite3_close(Db);
        return nullptr;
    }
    try {
        auto C = std::make_unique<TCatalogoSinapi>(Db);
        if (C->Meses().empty()) {
            Erro = "o catálogo " + Arquivo + " não tem nenhum mês importado";
            return nullptr;
        }
        return C;
    } catch (const std::exception& E) {
        Erro = "o arquivo " + Arquivo + " não é um catálogo importado: " + E.what();
        sqlite3_close(Db); // o construtor falhou: o destrutor não roda
        return nullptr;
    }
}
