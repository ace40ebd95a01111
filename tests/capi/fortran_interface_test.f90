! The C interface from Fortran through the karventolumis module: statuses, stop numbers and
! molalities against the C++ library bit for bit, an array call, the status words, and the
! program's own IEEE modes (rounding upward, halting on invalid, division by zero and
! overflow) kept across the calls. Stops with status 1 at the first failure.
program fortran_interface_test
    use, intrinsic :: iso_c_binding, only: c_int, c_double, c_float, c_size_t, c_int64_t
    use, intrinsic :: ieee_arithmetic, only: ieee_set_rounding_mode, ieee_get_rounding_mode, &
        ieee_round_type, ieee_up, ieee_nearest, ieee_is_nan, operator(==)
    use, intrinsic :: ieee_exceptions, only: ieee_set_halting_mode, ieee_get_halting_mode, &
        ieee_invalid, ieee_divide_by_zero, ieee_overflow, ieee_usual
    use karventolumis
    implicit none

    interface
        function reference_co2(solution, T_K, P_bar, m_NaCl, salinity_permil, ions, m_CO2, &
                               stop_number) bind(c, name="reference_co2") result(status)
            import :: c_int, c_double, c_float
            integer(c_int), value :: solution
            real(c_double), value :: T_K, P_bar, m_NaCl
            real(c_float), value :: salinity_permil
            real(c_double), intent(in) :: ions(6)
            real(c_double), intent(out) :: m_CO2
            integer(c_int), intent(out) :: stop_number
            integer(c_int) :: status
        end function
    end interface

    type :: point
        character(len=24) :: name
        integer(c_int) :: solution  ! 1 NaCl, 2 seawater, 3 brine
        real(c_double) :: T_K, P_bar, m_NaCl
        real(c_float) :: salinity_permil
        real(c_double) :: ions(6)
        integer(c_int) :: status, stop_number  ! expected
    end type

    real(c_double), parameter :: no_ions(6) = 0.0_c_double
    type(point), parameter :: points(9) = [ &
        point("nacl", 1, 323.15_c_double, 100.0_c_double, 1.0_c_double, 0.0_c_float, &
              no_ions, karventolumis_ok, 0), &
        point("seawater", 2, 298.15_c_double, 50.0_c_double, 0.0_c_double, 35.0_c_float, &
              no_ions, karventolumis_ok, 0), &
        point("brine", 3, 373.15_c_double, 200.0_c_double, 0.0_c_double, 0.0_c_float, &
              [1.2_c_double, 0.02_c_double, 0.05_c_double, 0.03_c_double, 1.34_c_double, &
               0.02_c_double], karventolumis_ok, 0), &
        point("T_above_range", 1, 550.0_c_double, 100.0_c_double, 0.0_c_double, 0.0_c_float, &
              no_ions, karventolumis_range, 0), &
        point("vapour", 1, 373.15_c_double, 1.0_c_double, 0.0_c_double, 0.0_c_float, &
              no_ions, karventolumis_vapour, 0), &
        point("hydrate", 1, 278.15_c_double, 50.0_c_double, 0.0_c_double, 0.0_c_float, &
              no_ions, karventolumis_hydrate, 0), &
        point("salinity_1000", 2, 300.0_c_double, 100.0_c_double, 0.0_c_double, 1000.0_c_float, &
              no_ions, karventolumis_math_stop, 6103), &
        point("m_NaCl_beyond_single", 1, 300.0_c_double, 100.0_c_double, 1.0e39_c_double, &
              0.0_c_float, no_ions, karventolumis_math_stop, 6104), &
        point("sulfate_exp_overflow", 3, 300.0_c_double, 100.0_c_double, 0.0_c_double, &
              0.0_c_float, [0.0_c_double, 0.0_c_double, 0.0_c_double, 0.0_c_double, &
              0.0_c_double, 1.0e5_c_double], karventolumis_math_stop, 6203) ]

    integer(c_int) :: want_status(size(points)), want_stop(size(points))
    real(c_double) :: want_m(size(points))
    integer(c_int) :: got_status(size(points)), got_stop(size(points))
    real(c_double) :: got_m(size(points))
    integer, parameter :: nacl_points(4) = [1, 4, 5, 6]
    real(c_double) :: array_m(4)
    integer(c_int) :: array_status(4), array_stop(4), rc
    type(ieee_round_type) :: rounding
    logical :: halting(3)
    integer :: i

    do i = 1, size(points)
        want_status(i) = reference_co2(points(i)%solution, points(i)%T_K, points(i)%P_bar, &
            points(i)%m_NaCl, points(i)%salinity_permil, points(i)%ions, want_m(i), want_stop(i))
    end do

    ! The calls, with the program's own IEEE modes set; a trap would stop the program here.
    call ieee_set_rounding_mode(ieee_up)
    call ieee_set_halting_mode(ieee_usual, .true.)
    do i = 1, size(points)
        select case (points(i)%solution)
        case (2)
            got_status(i) = karventolumis_co2_seawater(points(i)%T_K, points(i)%P_bar, &
                points(i)%salinity_permil, got_m(i), got_stop(i))
        case (3)
            got_status(i) = karventolumis_co2_brine(points(i)%T_K, points(i)%P_bar, &
                points(i)%ions(1), points(i)%ions(2), points(i)%ions(3), points(i)%ions(4), &
                points(i)%ions(5), points(i)%ions(6), got_m(i), got_stop(i))
        case default
            got_status(i) = karventolumis_co2_nacl(points(i)%T_K, points(i)%P_bar, &
                points(i)%m_NaCl, got_m(i), got_stop(i))
        end select
    end do
    rc = karventolumis_co2_nacl_array(int(size(nacl_points), c_size_t), points(nacl_points)%T_K, &
        points(nacl_points)%P_bar, points(nacl_points)%m_NaCl, array_m, array_status, array_stop)
    call ieee_get_rounding_mode(rounding)
    call ieee_get_halting_mode(ieee_invalid, halting(1))
    call ieee_get_halting_mode(ieee_divide_by_zero, halting(2))
    call ieee_get_halting_mode(ieee_overflow, halting(3))
    call ieee_set_halting_mode(ieee_usual, .false.)
    call ieee_set_rounding_mode(ieee_nearest)

    if (.not. (rounding == ieee_up)) call fail("the rounding mode was changed")
    if (.not. all(halting)) call fail("the halting modes were changed")

    do i = 1, size(points)
        if (want_status(i) /= points(i)%status .or. want_stop(i) /= points(i)%stop_number) then
            call fail(trim(points(i)%name) // ": the C++ library gives another outcome")
        end if
        if (got_status(i) /= want_status(i) .or. got_stop(i) /= want_stop(i) .or. &
            transfer(got_m(i), 0_c_int64_t) /= transfer(want_m(i), 0_c_int64_t)) then
            call fail(trim(points(i)%name) // ": differs from the C++ library")
        end if
        if (got_status(i) /= karventolumis_ok .and. .not. ieee_is_nan(got_m(i))) then
            call fail(trim(points(i)%name) // ": refused, yet the molality is not NaN")
        end if
    end do

    if (rc /= karventolumis_ok) call fail("the array call did not return ok")
    do i = 1, size(nacl_points)
        if (array_status(i) /= want_status(nacl_points(i)) .or. &
            array_stop(i) /= want_stop(nacl_points(i)) .or. &
            transfer(array_m(i), 0_c_int64_t) /= transfer(want_m(nacl_points(i)), 0_c_int64_t)) then
            call fail(trim(points(nacl_points(i))%name) // ": array point differs")
        end if
    end do

    if (karventolumis_status_text(karventolumis_vapour) /= "vapour") call fail("status text")
    if (karventolumis_status_text(karventolumis_math_stop) /= "math stop") call fail("status text")
    if (len(karventolumis_version()) < 5) call fail("version: " // karventolumis_version())

    print '(a)', "all checks passed"

contains

    subroutine fail(message)
        character(len=*), intent(in) :: message
        write (0, '(a)') "failed: " // message
        stop 1
    end subroutine

end program fortran_interface_test
