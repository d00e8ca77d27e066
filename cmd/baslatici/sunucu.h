// sunucu: the HTTP/1.1 server under the local interface. It accepts on the
// loopback listener and serves every connection on a task of its own with
// blocking reads and writes and no time-outs (the page's status requests come
// every 400 ms on connections the browser keeps open). Requests are parsed with
// Boost.Beast, handed to the router as an YerelIstek and its YerelYanit written back.
// A malformed or oversized request gets a 4xx answer and its connection is
// closed; the server goes on.
// Thread-safety: the router is called from many tasks at once.
#pragma once

#include <atomic>
#include <memory>

#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>

#include "cmd/baslatici/arayuz.h"

namespace baslatici {

// Largest request head and body the server reads.
inline constexpr size_t kBaslikSiniri = 16 * 1024;
inline constexpr size_t kGovdeSiniri = 64 * 1024;

// A parsed request as the router takes it.
YerelIstek istekYap(const boost::beast::http::request<boost::beast::http::string_body>& req);

// Accepts connections on the listener and serves each with the router on a
// task of its own; each task keeps the listener alive while it runs. Runs until
// *dur is set (looked at after every accept, so a stopper sets it and then
// connects once); without dur it never returns.
void sun(std::shared_ptr<Dinleyici> d, const Yonlendirici& y, const std::atomic<bool>* dur = nullptr);

// Connections being served right now, across all servers of the process; a
// connection counts until its socket is gone.
int acikBaglantiSayisi();

}  // namespace baslatici
