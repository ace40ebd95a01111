! The C interface of the CO2 solubility library (karventolumis.h) for Fortran 2003 and later.
! Compile this file with the program (CMake: link the target karventolumis::fortran, which
! adds it to the program's sources and links libkarventolumis) and `use karventolumis`.
!
! Units: T_K in kelvin, P_bar total pressure in bar, molalities in mol per kg of water,
! salinity_permil in g of salt per kg of seawater (single precision, c_float), m_CO2 in mol
! of CO2 per kg of water. Each function returns a status (karventolumis_ok ...); m_CO2 is
! the molality for karventolumis_ok and a NaN otherwise; stop_number is the math stop's
! number (6101, 6103, 6104, 6201 ...) for karventolumis_math_stop and 0 otherwise.
! The calls never trap, leave the caller's floating-point environment as it was, and are
! safe from several threads at once.
module karventolumis
    use, intrinsic :: iso_c_binding, only: c_int, c_double, c_float, c_size_t, c_ptr, c_char, &
                                           c_null_char, c_f_pointer, c_associated
    implicit none
    private

    integer(c_int), parameter, public :: karventolumis_ok = 0
    integer(c_int), parameter, public :: karventolumis_range = 1
    integer(c_int), parameter, public :: karventolumis_vapour = 2
    integer(c_int), parameter, public :: karventolumis_hydrate = 3
    integer(c_int), parameter, public :: karventolumis_math_stop = 4
    integer(c_int), parameter, public :: karventolumis_bad_argument = 5
    integer(c_int), parameter, public :: karventolumis_target = 7

    public :: karventolumis_co2_nacl, karventolumis_co2_seawater, karventolumis_co2_brine
    public :: karventolumis_co2_nacl_array, karventolumis_co2_seawater_array
    public :: karventolumis_co2_brine_array
    public :: karventolumis_saturation_nacl, karventolumis_saturation_seawater
    public :: karventolumis_saturation_brine, karventolumis_saturation_nacl_array
    public :: karventolumis_saturation_seawater_array, karventolumis_saturation_brine_array
    public :: karventolumis_status_text, karventolumis_version

    interface
        ! Pure water or an aqueous NaCl solution; m_NaCl in mol/kg of water.
        function karventolumis_co2_nacl(T_K, P_bar, m_NaCl, m_CO2, stop_number) &
                bind(c, name="karventolumis_co2_nacl") result(status)
            import :: c_int, c_double
            real(c_double), value :: T_K, P_bar, m_NaCl
            real(c_double), intent(out) :: m_CO2
            integer(c_int), intent(out) :: stop_number
            integer(c_int) :: status
        end function

        ! Seawater of a salinity in permil.
        function karventolumis_co2_seawater(T_K, P_bar, salinity_permil, m_CO2, stop_number) &
                bind(c, name="karventolumis_co2_seawater") result(status)
            import :: c_int, c_double, c_float
            real(c_double), value :: T_K, P_bar
            real(c_float), value :: salinity_permil
            real(c_double), intent(out) :: m_CO2
            integer(c_int), intent(out) :: stop_number
            integer(c_int) :: status
        end function

        ! A brine: molalities of Na+, K+, Mg2+, Ca2+, Cl-, SO4(2-) in mol/kg of water.
        function karventolumis_co2_brine(T_K, P_bar, Na, K, Mg, Ca, Cl, SO4, m_CO2, &
                                         stop_number) &
                bind(c, name="karventolumis_co2_brine") result(status)
            import :: c_int, c_double
            real(c_double), value :: T_K, P_bar, Na, K, Mg, Ca, Cl, SO4
            real(c_double), intent(out) :: m_CO2
            integer(c_int), intent(out) :: stop_number
            integer(c_int) :: status
        end function

        ! Many points: element i of each array is point i. Returns karventolumis_ok once every
        ! point is written; each point's own status is in status(i).
        function karventolumis_co2_nacl_array(n, T_K, P_bar, m_NaCl, m_CO2, status, &
                                              stop_number) &
                bind(c, name="karventolumis_co2_nacl_array") result(rc)
            import :: c_int, c_double, c_size_t
            integer(c_size_t), value :: n
            real(c_double), intent(in) :: T_K(*), P_bar(*), m_NaCl(*)
            real(c_double), intent(out) :: m_CO2(*)
            integer(c_int), intent(out) :: status(*), stop_number(*)
            integer(c_int) :: rc
        end function

        function karventolumis_co2_seawater_array(n, T_K, P_bar, salinity_permil, m_CO2, &
                                                  status, stop_number) &
                bind(c, name="karventolumis_co2_seawater_array") result(rc)
            import :: c_int, c_double, c_float, c_size_t
            integer(c_size_t), value :: n
            real(c_double), intent(in) :: T_K(*), P_bar(*)
            real(c_float), intent(in) :: salinity_permil(*)
            real(c_double), intent(out) :: m_CO2(*)
            integer(c_int), intent(out) :: status(*), stop_number(*)
            integer(c_int) :: rc
        end function

        function karventolumis_co2_brine_array(n, T_K, P_bar, Na, K, Mg, Ca, Cl, SO4, m_CO2, &
                                               status, stop_number) &
                bind(c, name="karventolumis_co2_brine_array") result(rc)
            import :: c_int, c_double, c_size_t
            integer(c_size_t), value :: n
            real(c_double), intent(in) :: T_K(*), P_bar(*), Na(*), K(*), Mg(*), Ca(*), &
                                          Cl(*), SO4(*)
            real(c_double), intent(out) :: m_CO2(*)
            integer(c_int), intent(out) :: status(*), stop_number(*)
            integer(c_int) :: rc
        end function

        ! The saturation pressure P_bar (bar) of a solution holding m_CO2 mol/kg: the highest
        ! pressure, decompressing from the top of the range, below which CO2 comes out of
        ! solution (karventolumis.h). P_bar is NaN unless the status is karventolumis_ok;
        ! karventolumis_target: m_CO2 not a number, not positive, above the solubility at the
        ! top of the range or at or below it at the bottom.
        function karventolumis_saturation_nacl(T_K, m_NaCl, m_CO2, P_bar, stop_number) &
                bind(c, name="karventolumis_saturation_nacl") result(status)
            import :: c_int, c_double
            real(c_double), value :: T_K, m_NaCl, m_CO2
            real(c_double), intent(out) :: P_bar
            integer(c_int), intent(out) :: stop_number
            integer(c_int) :: status
        end function

        function karventolumis_saturation_seawater(T_K, salinity_permil, m_CO2, P_bar, &
                                                   stop_number) &
                bind(c, name="karventolumis_saturation_seawater") result(status)
            import :: c_int, c_double, c_float
            real(c_double), value :: T_K
            real(c_float), value :: salinity_permil
            real(c_double), value :: m_CO2
            real(c_double), intent(out) :: P_bar
            integer(c_int), intent(out) :: stop_number
            integer(c_int) :: status
        end function

        function karventolumis_saturation_brine(T_K, Na, K, Mg, Ca, Cl, SO4, m_CO2, P_bar, &
                                                stop_number) &
                bind(c, name="karventolumis_saturation_brine") result(status)
            import :: c_int, c_double
            real(c_double), value :: T_K, Na, K, Mg, Ca, Cl, SO4, m_CO2
            real(c_double), intent(out) :: P_bar
            integer(c_int), intent(out) :: stop_number
            integer(c_int) :: status
        end function

        function karventolumis_saturation_nacl_array(n, T_K, m_NaCl, m_CO2, P_bar, status, &
                                                     stop_number) &
                bind(c, name="karventolumis_saturation_nacl_array") result(rc)
            import :: c_int, c_double, c_size_t
            integer(c_size_t), value :: n
            real(c_double), intent(in) :: T_K(*), m_NaCl(*), m_CO2(*)
            real(c_double), intent(out) :: P_bar(*)
            integer(c_int), intent(out) :: status(*), stop_number(*)
            integer(c_int) :: rc
        end function

        function karventolumis_saturation_seawater_array(n, T_K, salinity_permil, m_CO2, &
                                                         P_bar, status, stop_number) &
                bind(c, name="karventolumis_saturation_seawater_array") result(rc)
            import :: c_int, c_double, c_float, c_size_t
            integer(c_size_t), value :: n
            real(c_double), intent(in) :: T_K(*), m_CO2(*)
            real(c_float), intent(in) :: salinity_permil(*)
            real(c_double), intent(out) :: P_bar(*)
            integer(c_int), intent(out) :: status(*), stop_number(*)
            integer(c_int) :: rc
        end function

        function karventolumis_saturation_brine_array(n, T_K, Na, K, Mg, Ca, Cl, SO4, m_CO2, &
                                                      P_bar, status, stop_number) &
                bind(c, name="karventolumis_saturation_brine_array") result(rc)
            import :: c_int, c_double, c_size_t
            integer(c_size_t), value :: n
            real(c_double), intent(in) :: T_K(*), Na(*), K(*), Mg(*), Ca(*), Cl(*), SO4(*), &
                                          m_CO2(*)
            real(c_double), intent(out) :: P_bar(*)
            integer(c_int), intent(out) :: status(*), stop_number(*)
            integer(c_int) :: rc
        end function

        function c_status_text(status) bind(c, name="karventolumis_status_text") result(text)
            import :: c_int, c_ptr
            integer(c_int), value :: status
            type(c_ptr) :: text
        end function

        function c_version() bind(c, name="karventolumis_version") result(text)
            import :: c_ptr
            type(c_ptr) :: text
        end function
    end interface

contains

    ! The word for a status: "ok", "range", "vapour", "hydrate", "math stop", ...
    function karventolumis_status_text(status) result(text)
        integer(c_int), intent(in) :: status
        character(len=:), allocatable :: text
        text = from_c_string(c_status_text(status))
    end function

    ! The library's version, "MAJOR.MINOR.PATCH".
    function karventolumis_version() result(text)
        character(len=:), allocatable :: text
        text = from_c_string(c_version())
    end function

    ! A NUL-terminated C string of static storage as a Fortran string.
    function from_c_string(pointer) result(text)
        type(c_ptr), intent(in) :: pointer
        character(len=:), allocatable :: text
        character(kind=c_char), pointer :: chars(:)
        integer :: length, i
        if (.not. c_associated(pointer)) then
            text = ""
            return
        end if
        call c_f_pointer(pointer, chars, [256])  ! the library's strings are short
        length = 0
        do while (length < 256)
            if (chars(length + 1) == c_null_char) exit
            length = length + 1
        end do
        allocate(character(len=length) :: text)
        do i = 1, length
            text(i:i) = chars(i)
        end do
    end function

end module karventolumis
