#!/usr/bin/env python3
"""A hostile remote client: HTTP/2 over TLS written by hand, with a valid client certificate.

    cliente_http2_bruto.py HOST PORT CA CERT KEY MODE N FIM

MODE
  abertos  opens N streams of the session method, one after another without waiting,
           and sends nothing on them;
  reset    opens N streams and resets each at once (HEADERS and RST_STREAM, in bursts);
  ocioso   only sets the connection up (preface and SETTINGS) and stays silent.
Then it holds the connection, answering the server's SETTINGS and PINGs, until the file FIM
exists, the server closes it, or 60 s pass. It prints what it did and what the server said,
one "name value" per line: "pronto" once the streams are sent (the test measures then),
"fechada_apos" the seconds after "pronto" when the server closed the connection.
Only the standard library: the header block is HPACK literals without Huffman coding.
"""
import os
import select
import socket
import ssl
import struct
import sys
import time

DATA, HEADERS, RST_STREAM, SETTINGS, PING, GOAWAY, WINDOW_UPDATE = 0, 1, 3, 4, 6, 7, 8
END_STREAM, END_HEADERS, ACK = 0x1, 0x4, 0x1
CANCEL = 0x8


def frame(kind, flags, stream, payload=b""):
    return struct.pack(">I", len(payload))[1:] + bytes([kind, flags]) + struct.pack(">I", stream) + payload


def literal(name, value):
    # Literal header field without indexing, new name; lengths below 127 fit one byte.
    name, value = name.encode(), value.encode()
    return b"\x00" + bytes([len(name)]) + name + bytes([len(value)]) + value


class Conexao:
    def __init__(self, host, port, ca, cert, key):
        contexto = ssl.SSLContext(ssl.PROTOCOL_TLS_CLIENT)
        contexto.load_verify_locations(ca)
        contexto.load_cert_chain(cert, key)
        contexto.set_alpn_protocols(["h2"])
        bruto = socket.create_connection((host, port), timeout=30)
        self.sock = contexto.wrap_socket(bruto, server_hostname=host)
        self.sock.setblocking(False)
        self.entrada = b""
        self.saida = b""
        self.fechada = False
        self.contas = {"rst_recebidos": 0, "headers_recebidos": 0, "goaway": -1, "pings": 0,
                       "max_streams_do_servidor": -1}
        self.bloco = (literal(":method", "POST") + literal(":scheme", "https") +
                      literal(":path", "/qk.transport.ComServer/Session") +
                      literal(":authority", "%s:%d" % (host, port)) +
                      literal("content-type", "application/grpc") + literal("te", "trailers"))
        self.envia(b"PRI * HTTP/2.0\r\n\r\nSM\r\n\r\n" + frame(SETTINGS, 0, 0))

    def envia(self, dados):
        self.saida += dados
        self.bombeia(0)

    # Writes what is pending and reads what came, waiting at most `espera` seconds.
    def bombeia(self, espera):
        limite = time.monotonic() + espera
        while not self.fechada:
            quer = [self.sock] if self.saida else []
            resto = max(0.0, limite - time.monotonic())
            if self.sock.pending():
                resto = 0.0
            legiveis, gravaveis, _ = select.select([self.sock], quer, [], resto)
            progresso = False
            if gravaveis and self.saida:
                try:
                    n = self.sock.send(self.saida[:65536])
                    self.saida = self.saida[n:]
                    progresso = True
                except (ssl.SSLWantWriteError, ssl.SSLWantReadError, BlockingIOError):
                    pass
                except OSError:
                    self.fechada = True
            if legiveis or self.sock.pending():
                try:
                    pedaco = self.sock.recv(65536)
                    if not pedaco:
                        self.fechada = True
                    self.entrada += pedaco
                    self.le_quadros()
                    progresso = True
                except (ssl.SSLWantReadError, ssl.SSLWantWriteError, BlockingIOError):
                    pass
                except OSError:
                    self.fechada = True
            if not progresso and time.monotonic() >= limite and not self.saida:
                return
            if not progresso and time.monotonic() >= limite + 30:
                return   # a server that takes nothing more for 30 s

    def le_quadros(self):
        while len(self.entrada) >= 9:
            tamanho = int.from_bytes(self.entrada[:3], "big")
            if len(self.entrada) < 9 + tamanho:
                return
            tipo, flags = self.entrada[3], self.entrada[4]
            carga = self.entrada[9:9 + tamanho]
            self.entrada = self.entrada[9 + tamanho:]
            if tipo == SETTINGS and not flags & ACK:
                for i in range(0, len(carga) - 5, 6):
                    ident, valor = struct.unpack(">HI", carga[i:i + 6])
                    if ident == 3:
                        self.contas["max_streams_do_servidor"] = valor
                self.saida += frame(SETTINGS, ACK, 0)
            elif tipo == PING and not flags & ACK:
                self.contas["pings"] += 1
                self.saida += frame(PING, ACK, 0, carga)
            elif tipo == RST_STREAM:
                self.contas["rst_recebidos"] += 1
            elif tipo == HEADERS:
                self.contas["headers_recebidos"] += 1
            elif tipo == GOAWAY:
                self.contas["goaway"] = struct.unpack(">I", carga[4:8])[0]

    def abre(self, stream):
        self.saida += frame(HEADERS, END_HEADERS, stream, self.bloco)

    def cancela(self, stream):
        self.saida += frame(RST_STREAM, 0, stream, struct.pack(">I", CANCEL))


def main():
    host, port, ca, cert, key, modo, n, fim = sys.argv[1:9]
    port, n = int(port), int(n)
    conexao = Conexao(host, port, ca, cert, key)
    conexao.bombeia(0.2)
    enviados = 0
    stream = 1
    while enviados < n and not conexao.fechada and modo in ("abertos", "reset"):
        for _ in range(min(200, n - enviados)):
            conexao.abre(stream)
            if modo == "reset":
                conexao.cancela(stream)
            stream += 2
            enviados += 1
        conexao.bombeia(0)
    conexao.bombeia(0.5)
    print("enviados", enviados, flush=True)
    print("pronto", flush=True)
    pronto = time.monotonic()
    fechada_apos = -1.0
    while time.monotonic() - pronto < 60 and not os.path.exists(fim):
        conexao.bombeia(0.1)
        if conexao.fechada:
            fechada_apos = time.monotonic() - pronto
            break
    for nome, valor in conexao.contas.items():
        print(nome, valor)
    print("fechada_apos", "%.1f" % fechada_apos, flush=True)
    try:
        conexao.sock.close()
    except OSError:
        pass


if __name__ == "__main__":
    main()
