// Um executável para a área: as regras puras primeiro, depois os fluxos da janela.
#include <QApplication>

int ExecutarTesteRegrasPrincipal(int argc, char** argv);
int ExecutarTesteUiPrincipal(int argc, char** argv);
int ExecutarTesteComandosPrincipal(int argc, char** argv);

int main(int argc, char** argv) {
    QApplication Aplicacao(argc, argv);
    int Falhas = 0;
    Falhas += ExecutarTesteRegrasPrincipal(argc, argv);
    Falhas += ExecutarTesteUiPrincipal(argc, argv);
    Falhas += ExecutarTesteComandosPrincipal(argc, argv);
    return Falhas == 0 ? 0 : 1;
}
