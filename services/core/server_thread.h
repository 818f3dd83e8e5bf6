#pragma once
// For the .cpp files that hold Boost.Asio only (services/core/http_server.cpp,
// services/lottery_push_server.cpp): the thread a server's io_context runs on until it stops.
// A handler that throws ends its own work only; the thread logs it and serves on. And what keeps
// a server's sockets its own.
#include <string>
#include <thread>

#include <boost/asio/io_context.hpp>

namespace services {

std::thread serveOnThread(boost::asio::io_context& ioc, std::string name);

// Makes a server's socket (listening or accepted) close on exec: a program the process starts
// (a browser, a test's child) does not inherit it, so a listening port goes with its server and a
// service started again gets it back, and a connection ends when the server closes it.
void keepFromChildren(int socket);

}  // namespace services
