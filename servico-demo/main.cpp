// servico-demo: serviço HTTPS local que faz as vezes do serviço do fabricante, com um catálogo de exemplo.

#include "Certificados.h"
#include "Rotas.h"
#include "catalogo/FonteCatalogo.h"
#include "catalogo/sinapi/Sinapi.h"
#include "config/uPlataforma.h"
#include "sistema/Sistema.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>

namespace {

const char* const Uso =
    "Uso: servico-demo [--porta N] [--estado PASTA] [--email E] [--senha S] [--versao-minima V] [--endereco "
    "IP]\n"
    "                   [--catalogo ARQUIVO.db]\n"
    "       servico-demo --importar ARQUIVO [--mes AAAA-MM] [--estado PASTA]\n"
    "  --porta N          porta HTTPS (padrão 8443; 0 escolhe uma porta livre)\n"
    "  --estado PASTA     pasta da autoridade certificadora e do certificado (padrão ./servico-demo-estado)\n"
    "  --email E          e-mail da conta de demonstração (padrão demo@tarvelindaro.com.br)\n"
    "  --senha S          senha da conta de demonstração (padrão demo1234)\n"
    "  --versao-minima V  versões do programa abaixo desta são recusadas com 403 (padrão 1.0.0)\n"
    "  --endereco IP      endereço em que ouvir (padrão 127.0.0.1)\n"
    "  --catalogo ARQUIVO catálogo importado a servir (padrão: o importado na pasta de estado, se houver;\n"
    "                     senão, o catálogo inventado)\n"
    "  --importar ARQUIVO importa a planilha mensal do SINAPI (.xlsx ou .zip) para a pasta de estado e sai\n"
    "  --mes AAAA-MM      mês de referência da planilha importada (padrão: o \"Mês de Referência\" do bloco\n"
    "                     de título, senão o nome do arquivo)\n";

struct TArgumentos {
    TConfiguracaoServico Servico;
    std::string Estado = "./servico-demo-estado";
    std::string Catalogo, Importar, Mes;
};

// Falso com a mensagem quando a linha de comando não serve.
bool LerArgumentos(int argc, char** argv, TArgumentos& A, std::string& Erro, bool& Ajuda) {
    for (int I = 1; I < argc; ++I) {
        std::string Nome = argv[I], Valor;
        if (Nome == "--ajuda" || Nome == "--help" || Nome == "-h") {
            Ajuda = true;
            return true;
        }
        auto Igual = Nome.find('=');
        if (Nome.rfind("--", 0) == 0 && Igual != std::string::npos) {
            Valor = Nome.substr(Igual + 1);
            Nome = Nome.substr(0, Igual);
        } else if (I + 1 < argc) {
            Valor = argv[++I];
        } else {
            Erro = "falta o valor de " + Nome;
            return false;
        }
        if (Nome == "--porta") {
            char* Fim = nullptr;
            long P = std::strtol(Valor.c_str(), &Fim, 10);
            if (Valor.empty() || *Fim != '\0' || P < 0 || P > 65535) {
                Erro = "porta inválida: " + Valor;
                return false;
            }
            A.Servico.Porta = static_cast<int>(P);
        } else if (Nome == "--estado") {
            A.Estado = Valor;
        } else if (Nome == "--email") {
            A.Servico.Email = Valor;
        } else if (Nome == "--senha") {
            A.Servico.Senha = Valor;
        } else if (Nome == "--versao-minima") {
            int Comparacao = 0;
            if (!CompararVersoes(Valor, Valor, Comparacao)) {
                Erro = "versão mínima inválida: " + Valor;
                return false;
            }
            A.Servico.VersaoMinima = Valor;
        } else if (Nome == "--endereco") {
            A.Servico.Endereco = Valor;
        } else if (Nome == "--catalogo") {
            A.Catalogo = Valor;
        } else if (Nome == "--importar") {
            A.Importar = Valor;
        } else if (Nome == "--mes") {
            A.Mes = Valor;
        } else {
            Erro = "opção desconhecida: " + Nome;
            return false;
        }
    }
    if (A.Estado.empty() || A.Servico.Email.empty() || A.Servico.Senha.empty()) {
        Erro = "estado, e-mail e senha não podem ser vazios";
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    TArgumentos Args;
    std::string Erro;
    bool Ajuda = false;
    if (!LerArgumentos(argc, argv, Args, Erro, Ajuda)) {
        std::cerr << "servico-demo: " << Erro << "\n" << Uso;
        return 2;
    }
    if (Ajuda) {
        std::cout << Uso;
        return 0;
    }
    if (!Args.Importar.empty())
        return ImportarPlanilhaSinapi(Args.Importar, Args.Estado, Args.Mes);

    TCertificados Certificados;
    if (!PrepararCertificados(Args.Estado, Certificados, Erro)) {
        std::cerr << "servico-demo: não foi possível preparar os certificados: " << Erro << "\n";
        return 1;
    }
    // O catálogo importado, quando há um; senão, o inventado.
    const std::string ArquivoCatalogo =
        Args.Catalogo.empty() ? ArquivoCatalogoSinapi(Args.Estado) : Args.Catalogo;
    std::unique_ptr<TFonteCatalogo> Catalogo;
    if (!Args.Catalogo.empty() || std::filesystem::exists(ArquivoCatalogo)) {
        Catalogo = AbrirCatalogoSinapi(ArquivoCatalogo, Erro);
        if (!Catalogo) {
            std::cerr << "servico-demo: " << Erro << "\n";
            return 1;
        }
        std::cout << "Catálogo: " << ArquivoCatalogo << "\n";
    } else {
        Catalogo = CriarFonteInventada();
    }
    TSessoes Sessoes;

    httplib::SSLServer Servidor(Certificados.ArquivoCertificado.c_str(), Certificados.ArquivoChave.c_str());
    if (!Servidor.is_valid()) {
        std::cerr << "servico-demo: certificado ou chave do servidor inválidos\n";
        return 1;
    }
    Servidor.set_payload_max_length(1024 * 1024);
    // Sem Nagle: cabeçalhos e corpo saem em escritas separadas, e a segunda esperaria o ACK atrasado
    // do cliente (uns 40 ms por resposta).
    Servidor.set_tcp_nodelay(true);
    // O padrão do cpp-httplib fecha a conexão a cada 5 pedidos: o cliente reaproveita as conexões e
    // pagaria um aperto de mão TLS novo a cada quinta consulta.
    Servidor.set_keep_alive_max_count(1000);
    Servidor.set_read_timeout(30, 0);
    Servidor.set_write_timeout(30, 0);

    // O padrão do cpp-httplib liga SO_REUSEPORT, que deixa um segundo serviço ouvir na mesma porta e
    // dividir as conexões com o primeiro: só SO_REUSEADDR, e uma porta ocupada é recusada.
    Servidor.set_socket_options(
        [](socket_t Socket) { PrepararSocketEscuta(static_cast<std::intptr_t>(Socket)); });
    int Porta = Args.Servico.Porta;
    errno = 0;
    if (Porta == 0)
        Porta = Servidor.bind_to_any_port(Args.Servico.Endereco);
    else if (!Servidor.bind_to_port(Args.Servico.Endereco, Porta))
        Porta = -1;
    if (Porta <= 0) {
        const bool Ocupada = PortaJaEmUso();
        std::cerr << "servico-demo: não foi possível ouvir em " << Args.Servico.Endereco << ":"
                  << Args.Servico.Porta << (Ocupada ? ": a porta já está em uso por outro programa" : "")
                  << "\n";
        return Ocupada ? 3 : 1;
    }
    Args.Servico.Porta = Porta;
    RegistrarRotas(Servidor, *Catalogo, Sessoes, Args.Servico);

    // SIGINT, SIGTERM ou Ctrl+C param o servidor; criada antes das linhas de execução do servidor. Um
    // pedido que chega antes de o servidor começar a rodar seria perdido (stop() nessa hora não faz nada):
    // a vigia espera ele rodar, ou o fim dele.
    std::atomic<bool> Encerrado{false};
    TVigiaParada Vigia([&Servidor, &Encerrado] {
        while (!Servidor.is_running() && !Encerrado.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        Servidor.stop();
    });

    std::cout << "CA: " << Certificados.ArquivoCA << "\n"
              << "Ouvindo em https://" << Args.Servico.Endereco << ":" << Porta << "\n"
              << std::flush;

    const bool Ok = Servidor.listen_after_bind();
    Encerrado.store(true);
    std::cerr << "servico-demo: encerrado\n";
    return Ok ? 0 : 1;
}
