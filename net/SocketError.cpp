/*
 * Translates socket failures between numberings and into readable names, with two independent
 * switches. A platform errno goes through the second function to become one of the SocketError
 * numbers, and the first turns such a number into text. On Linux, for instance, errno 111
 * (ECONNREFUSED) becomes 10061, which is named ConnectionRefused. Both are stateless, and neither
 * rejects an unknown value: one falls back to the digits, the other to the general error -1.
 */
#include "net/SocketError.h"

#include <cerrno>

namespace DaxFramework {

std::string SocketErrorName(int32_t code) {
    // The enum has a fixed int32_t underlying type, so casting a code is well defined even when no
    // enumerator has that value. There is no default label, so a compiler that warns about
    // unhandled enumerators can point at a new one missing here.
    switch (static_cast<SocketError>(code)) {
// Each use expands to a case that returns the enumerator's own spelling through the # operator, so
// renaming an enumerator also changes the returned string.
#define TV_SOCKET_ERROR_NAME(name) \
    case SocketError::name:        \
        return #name;
        TV_SOCKET_ERROR_NAME(SocketError)
        TV_SOCKET_ERROR_NAME(Success)
        TV_SOCKET_ERROR_NAME(OperationAborted)
        TV_SOCKET_ERROR_NAME(IOPending)
        TV_SOCKET_ERROR_NAME(Interrupted)
        TV_SOCKET_ERROR_NAME(AccessDenied)
        TV_SOCKET_ERROR_NAME(Fault)
        TV_SOCKET_ERROR_NAME(InvalidArgument)
        TV_SOCKET_ERROR_NAME(TooManyOpenSockets)
        TV_SOCKET_ERROR_NAME(WouldBlock)
        TV_SOCKET_ERROR_NAME(InProgress)
        TV_SOCKET_ERROR_NAME(AlreadyInProgress)
        TV_SOCKET_ERROR_NAME(NotSocket)
        TV_SOCKET_ERROR_NAME(DestinationAddressRequired)
        TV_SOCKET_ERROR_NAME(MessageSize)
        TV_SOCKET_ERROR_NAME(ProtocolType)
        TV_SOCKET_ERROR_NAME(ProtocolOption)
        TV_SOCKET_ERROR_NAME(ProtocolNotSupported)
        TV_SOCKET_ERROR_NAME(SocketNotSupported)
        TV_SOCKET_ERROR_NAME(OperationNotSupported)
        TV_SOCKET_ERROR_NAME(ProtocolFamilyNotSupported)
        TV_SOCKET_ERROR_NAME(AddressFamilyNotSupported)
        TV_SOCKET_ERROR_NAME(AddressAlreadyInUse)
        TV_SOCKET_ERROR_NAME(AddressNotAvailable)
        TV_SOCKET_ERROR_NAME(NetworkDown)
        TV_SOCKET_ERROR_NAME(NetworkUnreachable)
        TV_SOCKET_ERROR_NAME(NetworkReset)
        TV_SOCKET_ERROR_NAME(ConnectionAborted)
        TV_SOCKET_ERROR_NAME(ConnectionReset)
        TV_SOCKET_ERROR_NAME(NoBufferSpaceAvailable)
        TV_SOCKET_ERROR_NAME(IsConnected)
        TV_SOCKET_ERROR_NAME(NotConnected)
        TV_SOCKET_ERROR_NAME(Shutdown)
        TV_SOCKET_ERROR_NAME(TimedOut)
        TV_SOCKET_ERROR_NAME(ConnectionRefused)
        TV_SOCKET_ERROR_NAME(HostDown)
        TV_SOCKET_ERROR_NAME(HostUnreachable)
        TV_SOCKET_ERROR_NAME(ProcessLimit)
        TV_SOCKET_ERROR_NAME(SystemNotReady)
        TV_SOCKET_ERROR_NAME(VersionNotSupported)
        TV_SOCKET_ERROR_NAME(NotInitialized)
        TV_SOCKET_ERROR_NAME(Disconnecting)
        TV_SOCKET_ERROR_NAME(TypeNotFound)
        TV_SOCKET_ERROR_NAME(HostNotFound)
        TV_SOCKET_ERROR_NAME(TryAgain)
        TV_SOCKET_ERROR_NAME(NoRecovery)
        TV_SOCKET_ERROR_NAME(NoData)
#undef TV_SOCKET_ERROR_NAME
    }
    // Reached only for codes outside the list; 12345, for example, gives "12345".
    return std::to_string(code);
}

int32_t SocketErrorFromErrno(int errnoValue) {
    // The general error -1 stays in place unless a case below replaces it, so an unknown errno
    // does not read as success.
    SocketError mapped = SocketError::SocketError;
    switch (errnoValue) {
        case 0:
            mapped = SocketError::Success;
            break;
        case ECANCELED:
            mapped = SocketError::OperationAborted;
            break;
        case EINTR:
            mapped = SocketError::Interrupted;
            break;
        // Several errno values can share one code, here and in the pairs below, so the result
        // cannot always be turned back into the original errno.
        case EACCES:
        case EPERM:
            mapped = SocketError::AccessDenied;
            break;
        case EFAULT:
            mapped = SocketError::Fault;
            break;
        case EINVAL:
            mapped = SocketError::InvalidArgument;
            break;
        case EMFILE:
        case ENFILE:
            mapped = SocketError::TooManyOpenSockets;
            break;
        // On Linux EAGAIN has the same value as EWOULDBLOCK, so this case covers both; a separate
        // EAGAIN label would be a duplicate there and would not compile.
        case EWOULDBLOCK:
            mapped = SocketError::WouldBlock;
            break;
        case EINPROGRESS:
            mapped = SocketError::InProgress;
            break;
        case EALREADY:
            mapped = SocketError::AlreadyInProgress;
            break;
        // A closed or invalid descriptor is reported the same way as a descriptor that is not a
        // socket.
        case ENOTSOCK:
        case EBADF:
            mapped = SocketError::NotSocket;
            break;
        case EDESTADDRREQ:
            mapped = SocketError::DestinationAddressRequired;
            break;
        case EMSGSIZE:
            mapped = SocketError::MessageSize;
            break;
        case EPROTOTYPE:
            mapped = SocketError::ProtocolType;
            break;
        case ENOPROTOOPT:
            mapped = SocketError::ProtocolOption;
            break;
        case EPROTONOSUPPORT:
            mapped = SocketError::ProtocolNotSupported;
            break;
        case ESOCKTNOSUPPORT:
            mapped = SocketError::SocketNotSupported;
            break;
        case EOPNOTSUPP:
            mapped = SocketError::OperationNotSupported;
            break;
        case EPFNOSUPPORT:
            mapped = SocketError::ProtocolFamilyNotSupported;
            break;
        case EAFNOSUPPORT:
            mapped = SocketError::AddressFamilyNotSupported;
            break;
        case EADDRINUSE:
            mapped = SocketError::AddressAlreadyInUse;
            break;
        case EADDRNOTAVAIL:
            mapped = SocketError::AddressNotAvailable;
            break;
        case ENETDOWN:
            mapped = SocketError::NetworkDown;
            break;
        case ENETUNREACH:
            mapped = SocketError::NetworkUnreachable;
            break;
        case ENETRESET:
            mapped = SocketError::NetworkReset;
            break;
        case ECONNABORTED:
            mapped = SocketError::ConnectionAborted;
            break;
        case ECONNRESET:
            mapped = SocketError::ConnectionReset;
            break;
        case ENOBUFS:
        case ENOMEM:
            mapped = SocketError::NoBufferSpaceAvailable;
            break;
        case EISCONN:
            mapped = SocketError::IsConnected;
            break;
        case ENOTCONN:
            mapped = SocketError::NotConnected;
            break;
        // Writing to a connection whose sending side is shut down gives EPIPE on POSIX systems, so
        // it shares 10058 with ESHUTDOWN.
        case ESHUTDOWN:
        case EPIPE:
            mapped = SocketError::Shutdown;
            break;
        case ETIMEDOUT:
            mapped = SocketError::TimedOut;
            break;
        case ECONNREFUSED:
            mapped = SocketError::ConnectionRefused;
            break;
        case EHOSTDOWN:
            mapped = SocketError::HostDown;
            break;
        case EHOSTUNREACH:
            mapped = SocketError::HostUnreachable;
            break;
        // Codes such as HostNotFound or TryAgain have no case above, so this function never
        // returns them.
        default:
            break;
    }
    return static_cast<int32_t>(mapped);
}

}  // namespace DaxFramework
